#pragma once

#include "language/command_set.h"
#include "platform/file_stamp.h"

#include <QString>

#include <filesystem>
#include <memory>

namespace quorvane {

// The commands the editor knows, from one reading of the catalogue.
struct CatalogueSnapshot
{
    language::CommandSet commands; // the catalogue's entries by index, and the engine's own
};

// Reads the catalogue's names and syntax lines when first asked, and again whenever the file
// has changed since (the add-command dialog, or an edit by hand while the program runs).
class ScriptCatalogue
{
public:
    explicit ScriptCatalogue(std::filesystem::path file = {});

    const std::filesystem::path &file() const { return m_file; }

    // The last reading, made now if there is none yet.
    std::shared_ptr<const CatalogueSnapshot> loaded();
    // The catalogue as the file is now.
    std::shared_ptr<const CatalogueSnapshot> current();

    // The details pane's text for an entry of the last reading, empty for an index it lacks.
    QString details(int index);

private:
    std::filesystem::path m_file;
    FileStamp m_stamp;
    std::shared_ptr<const CatalogueSnapshot> m_snapshot;
};

} // namespace quorvane
