#include "script_sources.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace quorvane {
namespace {

bool isScriptName(const std::filesystem::path &file)
{
    std::string extension = utf8FromPath(file.extension());
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    return extension == ".txt" || extension == ".osc";
}

void walkFolder(const std::string &name, const std::filesystem::path &folder,
                ScriptSources &sources)
{
    std::vector<std::pair<std::string, std::filesystem::path>> found;
    std::error_code error;
    std::filesystem::recursive_directory_iterator entry(folder, error);
    const std::filesystem::recursive_directory_iterator end;
    if (error) {
        sources.problems.push_back({name, error.message()});
        return;
    }
    for (; entry != end; entry.increment(error)) {
        if (error) {
            sources.problems.push_back({name, error.message()});
            break;
        }
        // Links are not followed: a link to a folder would be walked twice or without end,
        // and a link to a file names a script that lives elsewhere.
        std::error_code statusError;
        const auto status = entry->symlink_status(statusError);
        if (statusError || !std::filesystem::is_regular_file(status)
            || !isScriptName(entry->path()))
            continue;
        const std::filesystem::path relative = entry->path().lexically_relative(folder);
        found.emplace_back(utf8FromPath(relative), entry->path());
    }
    std::sort(found.begin(), found.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    for (auto &[relative, path] : found)
        sources.scripts.push_back({utf8FromPath(pathFromUtf8(name) / pathFromUtf8(relative)), path,
                                   false, path.parent_path()});
}

} // namespace

std::filesystem::path pathFromUtf8(std::string_view utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8FromPath(const std::filesystem::path &path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string readFailure(const std::filesystem::path &file)
{
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    if (status.type() == std::filesystem::file_type::not_found)
        return "文件不存在";
    if (status.type() == std::filesystem::file_type::directory)
        return "这是文件夹";
    if (error)
        return error.message();
    if (status.type() != std::filesystem::file_type::regular)
        return "不是普通文件";
    std::ifstream probe(file, std::ios::binary);
    if (!probe)
        return std::strerror(errno);
    return "无法读取";
}

ScriptSources collectScripts(const std::vector<std::string> &arguments,
                             const std::optional<std::string> &stdinName)
{
    ScriptSources sources;
    for (const auto &argument : arguments) {
        if (argument == "-") {
            ScriptSource source {stdinName.value_or("-"), {}, true, std::nullopt};
            if (stdinName) {
                source.path = pathFromUtf8(*stdinName);
                source.includeFolder = source.path.parent_path();
            }
            sources.scripts.push_back(std::move(source));
            continue;
        }
        const std::filesystem::path path = pathFromUtf8(argument);
        std::error_code error;
        if (std::filesystem::is_directory(path, error))
            walkFolder(argument, path, sources);
        else
            sources.scripts.push_back({argument, path, false, path.parent_path()});
    }
    return sources;
}

} // namespace quorvane
