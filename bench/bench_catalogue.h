#pragma once

#include <filesystem>
#include <string>

namespace quorvane::bench {

// A catalogue of the given size with values as long as the shipped ones: names of a few
// letters, syntax lines of about 20 bytes, descriptions of about 150 bytes of Chinese.
std::string generatedCatalogue(int commands);

// A folder holding such a catalogue, removed when the object goes.
class CatalogueFolder
{
public:
    explicit CatalogueFolder(int commands);
    ~CatalogueFolder();
    CatalogueFolder(const CatalogueFolder &) = delete;
    CatalogueFolder &operator=(const CatalogueFolder &) = delete;

    const std::filesystem::path &path() const { return m_path; }
    std::filesystem::path catalogue() const { return m_path / "Chinese.lst"; }

private:
    std::filesystem::path m_path;
};

} // namespace quorvane::bench
