/*
 * Keeps the last reading of the catalogue as an immutable snapshot, with the file's stamp to tell
 * when it is out of date. loaded accepts any reading there is, while current compares stamps and
 * reads again after a change. A replaced snapshot lives on for as long as someone holds it.
 */
#include "script_catalogue.h"

#include "catalogue/catalogue_commands.h"
#include "catalogue/command_details.h"
#include "platform/qt/qt_text.h"

namespace quorvane {
namespace {

// With no path, or when nothing could be loaded, the snapshot holds a default CommandSet; the
// pointer is never null.
std::shared_ptr<const CatalogueSnapshot> readSnapshot(const std::filesystem::path &file)
{
    auto commands = file.empty() ? std::nullopt : loadCommandSet(file);
    return std::make_shared<const CatalogueSnapshot>(
        CatalogueSnapshot {commands ? std::move(*commands) : language::CommandSet()});
}

} // namespace

ScriptCatalogue::ScriptCatalogue(std::filesystem::path file)
    : m_file(std::move(file))
{ }

std::shared_ptr<const CatalogueSnapshot> ScriptCatalogue::loaded()
{
    if (!m_snapshot) {
        m_stamp = fileStampOf(m_file);
        m_snapshot = readSnapshot(m_file);
    }
    return m_snapshot;
}

std::shared_ptr<const CatalogueSnapshot> ScriptCatalogue::current()
{
    const FileStamp stamp = fileStampOf(m_file);
    if (!m_snapshot || stamp != m_stamp) {
        // Taken before the reading: if the file changes meanwhile, the older stamp makes the next
        // call read again.
        m_stamp = stamp;
        m_snapshot = readSnapshot(m_file);
    }
    return m_snapshot;
}

QString ScriptCatalogue::details(int index)
{
    const auto snapshot = loaded();
    const auto &entries = snapshot->commands.catalogue();
    if (index < 0 || static_cast<std::size_t>(index) >= entries.size())
        return {};
    // Read now, as the details pane reads it at each selection.
    const std::string &name = entries[static_cast<std::size_t>(index)].name;
    QString text = toQString(commandDetails(m_file, index, name));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

} // namespace quorvane
