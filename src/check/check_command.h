#pragma once

#include <filesystem>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace quorvane {

// Whether the arguments (without the program name) ask for the command-line checker rather
// than the window: --check, --explain, --version or --help first.
bool isCheckCommandLine(const std::vector<std::string> &arguments);

// Runs "--check [options] SCRIPT|FOLDER|-...", "--explain CODE", "--version" or "--help".
// Findings go to out in the chosen format; problems with files go to err; "-" reads a script
// from in. Returns the exit status: 0 no error found, 1 an error found (or, with --werror, a
// warning), 2 a file or the catalogue could not be read, an unknown code, or bad usage.
int runCheckCommand(const std::vector<std::string> &arguments,
                    const std::filesystem::path &programFolder, std::istream &in, std::ostream &out,
                    std::ostream &err);

} // namespace quorvane
