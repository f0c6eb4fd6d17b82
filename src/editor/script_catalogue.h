#pragma once

#include "language/command_set.h"

#include <QString>

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

namespace quorvane {

// The commands the editor knows, from one reading of the catalogue.
struct CatalogueSnapshot
{
    language::CommandSet commands; // the catalogue's entries by index, and the engine's own

    // The first catalogue index of a command word, compared without case, as the details
    // pane finds a command.
    std::optional<int> indexOf(std::string_view word) const;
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

    // The details pane's text for a command word, empty for a word the catalogue lacks.
    QString details(std::string_view word);

private:
    struct Stamp
    {
        bool exists = false;
        std::filesystem::file_time_type time;
        std::uintmax_t size = 0;
        bool operator==(const Stamp &) const = default;
    };
    Stamp stampNow() const;

    std::filesystem::path m_file;
    Stamp m_stamp;
    std::shared_ptr<const CatalogueSnapshot> m_snapshot;
};

} // namespace quorvane
