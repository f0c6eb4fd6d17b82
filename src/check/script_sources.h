#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorvane {

// One script to check: a file, or standard input.
struct ScriptSource
{
    std::string name; // UTF-8, as the reader sees it: as named, or the folder's name joined with
        // the file's path in it; "-" or the name given for standard input
    std::filesystem::path path; // the file; for standard input the name given, if any
    bool standardInput = false;
    // Where its #inc files are looked up; nullopt for standard input without a name, whose
    // folder is not known.
    std::optional<std::filesystem::path> includeFolder;
};

struct SourceProblem
{
    std::string name; // UTF-8, as the reader sees it
    std::string reason; // Chinese
};

struct ScriptSources
{
    std::vector<ScriptSource> scripts;
    std::vector<SourceProblem> problems; // folders or entries that could not be read
};

// The scripts the arguments name, in their order. A file is taken whatever its name; a
// folder gives every *.txt and *.osc file below it (extensions in any letter case), without
// following symbolic links, in byte order of the path, and each folder in it that cannot be
// read becomes a problem; "-" is standard input, named stdinName when that is given. A file
// reached twice is taken once, under the first name it was reached by.
ScriptSources collectScripts(const std::vector<std::string> &arguments,
                             const std::optional<std::string> &stdinName);

// UTF-8 text to a path and back, whatever the platform's own encoding of names.
std::filesystem::path pathFromUtf8(std::string_view utf8);
std::string utf8FromPath(const std::filesystem::path &path);

// Why a file could not be read, in Chinese, as the reader should be told.
std::string readFailure(const std::filesystem::path &file);
// Why a file could not be replaced, likewise.
std::string writeFailure(const std::filesystem::path &file);

} // namespace quorvane
