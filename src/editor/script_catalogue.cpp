#include "script_catalogue.h"

#include "catalogue/catalogue_commands.h"
#include "catalogue/command_details.h"
#include "platform/qt/qt_text.h"

#include <system_error>

namespace quorvane {
namespace {

std::shared_ptr<const CatalogueSnapshot> readSnapshot(const std::filesystem::path &file)
{
    auto commands = file.empty() ? std::nullopt : loadCommandSet(file);
    return std::make_shared<const CatalogueSnapshot>(
        CatalogueSnapshot {commands ? std::move(*commands) : language::CommandSet()});
}

} // namespace

std::optional<int> CatalogueSnapshot::indexOf(std::string_view word) const
{
    const auto *command = commands.find(language::toLowerAscii(word));
    if (!command || !command->inCatalogue)
        return std::nullopt;
    return command->catalogueIndex;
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
    const std::string &name = snapshot->commands.catalogue()[static_cast<std::size_t>(*index)].name;
    QString text = toQString(commandDetails(m_file, *index, name));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

} // namespace quorvane
