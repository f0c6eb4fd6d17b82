#pragma once

#include "language/analyzer.h"

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// Whether the arguments (without the program name) ask for the command-line checker rather
// than the window.
bool isCheckCommandLine(const std::vector<std::string> &arguments);

// Runs "--check [--catalogue FILE] SCRIPT..." or "--help". Findings go to out, one line each
// in the form compilers use; problems with files go to err. Returns the exit status: 0 no
// error found, 1 an error found, 2 a file or the catalogue could not be read, or bad usage.
int runCheckCommand(const std::vector<std::string> &arguments,
                    const std::filesystem::path &programFolder, std::ostream &out,
                    std::ostream &err);

// The text of a script's #inc file, looked up in the script's folder and read as Open reads
// a script.
language::IncludeFile readScriptInclude(const std::filesystem::path &scriptFolder,
                                        std::string_view name);

// The folder of the running executable, found without any GUI library.
std::filesystem::path executableFolder(const char *argv0);

// The program's arguments, without its name, as UTF-8.
std::vector<std::string> commandLineArguments(int argc, char *argv[]);

// Sends the output to the console the program was started from, where a Windows GUI program
// has none of its own; output that goes to a file or a pipe stays there.
void useParentConsole();

} // namespace quorvane
