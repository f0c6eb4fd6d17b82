#pragma once

#include "command_line.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>

namespace quorvane {

// Gives the whole of standard input; nullopt, with the reason in error, when it cannot be
// read (closed, a folder).
using InputReader = std::function<std::optional<std::string>(std::error_code &error)>;

// Writes why the command line is wrong and the usage to err; returns the exit status 2.
int refuseCommandLine(const CommandLine &line, std::ostream &err);

// Runs --check, --explain, --version or --help (line.mode is neither the window nor the
// server), or refuses a wrong command line. Findings go to out in the chosen format, problems
// with files to err; "-" reads a script through readInput. Scripts are checked on up to
// workers threads (0: one per core), and the output is the same for any number. Returns the
// exit status: 0 no error found, 1 an error found (or, with --werror, a warning), 2 a file or
// the catalogue could not be read, a file could not be fixed, the report could not be
// written, an unknown code, or bad usage.
int runCheckCommand(const CommandLine &line, const std::filesystem::path &programFolder,
                    const InputReader &readInput, std::ostream &out, std::ostream &err,
                    unsigned workers = 0);

} // namespace quorvane
