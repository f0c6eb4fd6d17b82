#include "script_catalogue.h"

#include "catalogue/command_details.h"
#include "platform/qt/qt_text.h"

#include <system_error>

namespace quorvane {
namespace {

std::string_view trimmed(std::string_view text)
{
    const auto begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

std::shared_ptr<const CatalogueSnapshot> readSnapshot(const std::filesystem::path &file)
{
    auto snapshot = std::make_shared<CatalogueSnapshot>();
    if (!file.empty()) {
        if (auto entries = readCommandSyntaxes(file))
            snapshot->entries = std::move(*entries);
    }
    std::vector<language::CatalogueCommand> commands;
    commands.reserve(snapshot->entries.size());
    for (int index = 0; index < static_cast<int>(snapshot->entries.size()); ++index) {
        const CommandSyntax &entry = snapshot->entries[static_cast<std::size_t>(index)];
        commands.push_back({entry.name, entry.syntax, {}});
        const auto name = trimmed(entry.name);
        if (!name.empty())
            snapshot->indexByName.emplace(language::toLowerAscii(name), index);
    }
    snapshot->commands = language::CommandSet(commands);
    return snapshot;
}

} // namespace

std::optional<int> CatalogueSnapshot::indexOf(std::string_view word) const
{
    const auto found = indexByName.find(language::toLowerAscii(word));
    if (found == indexByName.end())
        return std::nullopt;
    return found->second;
}

ScriptCatalogue::ScriptCatalogue(std::filesystem::path file)
    : m_file(std::move(file))
{ }

ScriptCatalogue::Stamp ScriptCatalogue::stampNow() const
{
    Stamp stamp;
    std::error_code error;
    if (m_file.empty() || !std::filesystem::is_regular_file(m_file, error))
        return stamp;
    stamp.time = std::filesystem::last_write_time(m_file, error);
    stamp.size = std::filesystem::file_size(m_file, error);
    stamp.exists = !error;
    return stamp;
}

std::shared_ptr<const CatalogueSnapshot> ScriptCatalogue::loaded()
{
    if (!m_snapshot) {
        m_stamp = stampNow();
        m_snapshot = readSnapshot(m_file);
    }
    return m_snapshot;
}

std::shared_ptr<const CatalogueSnapshot> ScriptCatalogue::current()
{
    const Stamp stamp = stampNow();
    if (!m_snapshot || stamp != m_stamp) {
        m_stamp = stamp;
        m_snapshot = readSnapshot(m_file);
    }
    return m_snapshot;
}

QString ScriptCatalogue::details(std::string_view word)
{
    const auto snapshot = loaded();
    const auto index = snapshot->indexOf(word);
    if (!index)
        return {};
    // Read now, as the details pane reads it at each selection.
    const std::string &name = snapshot->entries[static_cast<std::size_t>(*index)].name;
    QString text = toQString(commandDetails(m_file, *index, name));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

} // namespace quorvane
