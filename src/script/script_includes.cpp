/*
 * Answers an analysis's questions about #inc files and keeps a record of the answers. The callback
 * from resolver() leads back into this object, so each question that has a path is noted as looked
 * for and, once text is found, as read; the caller collects both afterwards.
 */
#include "script_includes.h"

#include "script_file.h"

namespace quorvane {

ScriptIncludes::ScriptIncludes(std::optional<std::filesystem::path> folder, Overlay overlay)
    : m_folder(std::move(folder))
    , m_overlay(std::move(overlay))
{ }

language::IncludeResolver ScriptIncludes::resolver()
{
    return [this](std::string_view name) { return resolve(name); };
}

language::IncludeFile ScriptIncludes::resolve(std::string_view name)
{
    language::IncludeFile file;
    if (!m_folder)
        return file; // unknown: nothing is said about what it may define
    const auto path = scriptIncludePath(*m_folder, name);
    if (!path)
        return file;
    m_lookedFor.push_back(*path);
    if (auto open = m_overlay ? m_overlay(*path) : std::nullopt) {
        file.status = language::IncludeStatus::Read;
        file.text = std::move(*open);
    } else {
        file = readScriptInclude(*m_folder, name);
    }
    // try_emplace keeps the first text under a name: a file asked for twice is looked for twice
    // but recorded once.
    if (file.status == language::IncludeStatus::Read)
        m_read.try_emplace(std::string(name), Read {*path, file.text});
    return file;
}

std::map<std::string, std::string, std::less<>> ScriptIncludes::takeTexts()
{
    std::map<std::string, std::string, std::less<>> texts;
    for (auto &[name, read] : m_read)
        texts.emplace(name, std::move(read.text));
    m_read.clear();
    return texts;
}

} // namespace quorvane
