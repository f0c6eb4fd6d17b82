/*
 * Turns a list of arguments into the scripts to check, and words the reasons why a file could not
 * be read or replaced. collectScripts takes the arguments in order, sends folders through
 * addFolder and walkFolder, and hands the whole list to dropRepeatedFiles at the end. Each script
 * carries a UTF-8 name for show and a path for file access. The queries for status, size, time and
 * folder entries report through an error_code, so one bad entry does not end the collection.
 */
#include "script_sources.h"

#include "platform/system_error_text.h"
#include "translation/translation.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <map>
#include <system_error>

namespace quorvane {
namespace {

// Only A to Z are folded, by adding 32, so the locale plays no part: ".TXT" becomes ".txt". The
// extension starts at the last dot, so "a.txt.bak" is refused, and so is a file called just
// ".txt", which has no extension.
bool isScriptName(const std::filesystem::path &file)
{
    std::string extension = utf8FromPath(file.extension());
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    return extension == ".txt" || extension == ".osc";
}

// A script met on the walk. Its relative path starts at the folder the walk began with, not at the
// subfolder it lies in, so that finds from all depths can be sorted together.
struct FoundScript
{
    std::string relative; // UTF-8, for the order
    std::filesystem::path path;
};

// One folder's entries, and its subfolders' in turn. A folder that cannot be opened or read
// on is named in problems and the walk goes on with the rest: the recursive iterator would
// end the whole walk there instead.
void walkFolder(const std::string &name, const std::filesystem::path &root,
                const std::filesystem::path &folder, std::vector<FoundScript> &found,
                std::vector<SourceProblem> &problems)
{
    // For the root itself the relative path is "." and the name is shown as it was given; for a
    // subfolder a/b of "scripts" the two are joined to scripts/a/b.
    const auto shownName = [&] {
        const std::filesystem::path relative = folder.lexically_relative(root);
        return relative == "." ? name : utf8FromPath(pathFromUtf8(name) / relative);
    };
    std::error_code error;
    std::filesystem::directory_iterator entry(folder, error);
    std::vector<std::filesystem::path> subfolders;
    for (const std::filesystem::directory_iterator end; !error && entry != end;
         entry.increment(error)) {
        // Links are not followed: a link to a folder would be walked twice or without end,
        // and a link to a file names a script that lives elsewhere.
        std::error_code statusError;
        const auto status = entry->symlink_status(statusError);
        if (statusError)
            continue;
        if (std::filesystem::is_directory(status))
            subfolders.push_back(entry->path());
        else if (std::filesystem::is_regular_file(status) && isScriptName(entry->path()))
            found.push_back({utf8FromPath(entry->path().lexically_relative(root)), entry->path()});
    }
    // Reached when the folder could not be opened and also when reading on failed. Scripts and
    // subfolders gathered before the failure are kept, and those subfolders are still walked
    // below.
    if (error)
        problems.push_back(
            {shownName(), translated("无法读取文件夹：{0}", {systemErrorText(error)})});
    for (const auto &subfolder : subfolders)
        walkFolder(name, root, subfolder, found, problems);
}

void addFolder(const std::string &name, const std::filesystem::path &folder, ScriptSources &sources)
{
    std::vector<FoundScript> found;
    walkFolder(name, folder, folder, found, sources.problems);
    // The walk finds a folder's files before those of its subfolders, so b.txt comes before
    // a/z.txt until this puts it after. std::string compares chars as unsigned bytes, which places
    // names beyond ASCII after ASCII ones.
    std::sort(found.begin(), found.end(),
              [](const auto &a, const auto &b) { return a.relative < b.relative; });
    for (auto &[relative, path] : found)
        sources.scripts.push_back({utf8FromPath(pathFromUtf8(name) / pathFromUtf8(relative)), path,
                                   false, path.parent_path()});
}

// A file reached twice, by two names or through a folder and a name, is checked once, under
// the first name. Only files of one size and time can be the same, so only those are
// compared.
void dropRepeatedFiles(std::vector<ScriptSource> &scripts)
{
    using Key = std::pair<std::uintmax_t, std::filesystem::file_time_type>;
    std::map<Key, std::vector<std::filesystem::path>> seen;
    std::vector<ScriptSource> kept;
    kept.reserve(scripts.size());
    for (auto &script : scripts) {
        std::error_code error;
        const auto size = script.standardInput ? 0 : std::filesystem::file_size(script.path, error);
        // The time is not asked for once the size has failed: a successful call would clear error
        // and hide that failure from the test below.
        const auto time = error || script.standardInput
            ? std::filesystem::file_time_type()
            : std::filesystem::last_write_time(script.path, error);
        // Standard input and files that cannot be measured are kept without comparison, so a
        // missing file named twice stays in the list twice.
        if (script.standardInput || error) {
            kept.push_back(std::move(script));
            continue;
        }
        auto &same = seen[{size, time}];
        // A comparison that fails gives false, so the script is kept as a different file.
        const bool repeated = std::any_of(same.begin(), same.end(), [&](const auto &earlier) {
            std::error_code compareError;
            return std::filesystem::equivalent(earlier, script.path, compareError);
        });
        if (repeated)
            continue;
        // The path is copied here, before the next line moves the script away.
        same.push_back(script.path);
        kept.push_back(std::move(script));
    }
    scripts = std::move(kept);
}

} // namespace

std::filesystem::path pathFromUtf8(std::string_view utf8)
{
    // A path takes char8_t text as UTF-8, while plain char text would be read in the native narrow
    // encoding.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8FromPath(const std::filesystem::path &path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Looks at the file afresh after the failure, so a cause that has gone by then gets only the
// general text at the end.
std::string readFailure(const std::filesystem::path &file)
{
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    // Tested before error, which may be set for a missing file too and would then give the
    // system's wording.
    if (status.type() == std::filesystem::file_type::not_found)
        return translated("文件不存在");
    if (status.type() == std::filesystem::file_type::directory)
        return translated("这是文件夹");
    if (error)
        return systemErrorText(error);
    if (status.type() != std::filesystem::file_type::regular)
        return translated("不是普通文件");
    // Cleared so that an older value is not taken for the reason the open failed. If the stream
    // leaves it at 0, the general text is used.
    errno = 0;
    std::ifstream probe(file, std::ios::binary);
    if (!probe && errno != 0)
        return systemErrorText(std::error_code(errno, std::generic_category()));
    return translated("无法读取");
}

std::string writeFailure(const std::filesystem::path &file)
{
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    if (error)
        return systemErrorText(error);
    if (status.type() != std::filesystem::file_type::regular)
        return translated("不是普通文件");
    using std::filesystem::perms;
    // Read-only means that nobody has a write bit: mode 0444 is reported here, while 0644 on
    // another user's file falls through to the general text.
    if ((status.permissions() & (perms::owner_write | perms::group_write | perms::others_write))
        == perms::none)
        return translated("文件只读");
    return translated("无法写入");
}

ScriptSources collectScripts(const std::vector<std::string> &arguments,
                             const std::optional<std::string> &stdinName)
{
    ScriptSources sources;
    for (const auto &argument : arguments) {
        if (argument == "-") {
            ScriptSource source {stdinName.value_or("-"), {}, true, std::nullopt};
            if (stdinName) {
                // The name also yields the folder for #inc files: "maps/a.txt" gives "maps".
                source.path = pathFromUtf8(*stdinName);
                source.includeFolder = source.path.parent_path();
            }
            sources.scripts.push_back(std::move(source));
            continue;
        }
        const std::filesystem::path path = pathFromUtf8(argument);
        std::error_code error;
        // A path that is missing or cannot be queried counts as no folder and is listed as a file,
        // so its failure shows when it is read.
        if (std::filesystem::is_directory(path, error))
            addFolder(argument, path, sources);
        else
            sources.scripts.push_back({argument, path, false, path.parent_path()});
    }
    // Done once for all arguments, so that a file given by name and again through a folder is
    // noticed.
    dropRepeatedFiles(sources.scripts);
    return sources;
}

} // namespace quorvane
