#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace quorvane {

// The folder of the running executable, found without any GUI library.
std::filesystem::path executableFolder(const char *argv0);

// The program's arguments, without its name, as UTF-8.
std::vector<std::string> commandLineArguments(int argc, char *argv[]);

// Sends the output to the console the program was started from, where a Windows GUI program
// has none of its own; output that goes to a file or a pipe stays there.
void useParentConsole();

// Standard input gives its bytes as they are: on Windows no CR LF becomes LF and no ^Z ends it.
void useBinaryStandardInput();

// Standard input's whole content as bytes; nullopt, with the reason in error, when it cannot
// be read: it is closed, or it is a folder.
std::optional<std::string> readStandardInput(std::error_code &error);

// Standard output takes bytes as they are: on Windows no LF becomes CR LF.
void useBinaryStandardOutput();

} // namespace quorvane
