/*
 * Gives a test a directory of its own under the system's temporary folder, and reads and writes
 * whole files as raw bytes. The directory lives exactly as long as its TempFolder object, so paths
 * taken from the object stop being usable once it is destroyed.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <io.h>
#include <random>

// The POSIX call the tests make, on Windows: only the read-only attribute follows the mode.
inline int chmod(const wchar_t *path, int mode)
{
    return ::_wchmod(path, mode);
}
#endif

namespace quorvane::test {

// A fresh folder that is removed again, with whatever permissions a test left on it.
class TempFolder
{
public:
    TempFolder()
    {
#ifdef _WIN32
        std::random_device random;
        // create_directory returns false when the name already exists, which leads to another
        // random number; other failures throw.
        for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
            const auto path =
                std::filesystem::temp_directory_path() / ("quorvane-" + std::to_string(random()));
            if (std::filesystem::create_directory(path))
                m_path = path;
        }
        if (m_path.empty())
            throw std::runtime_error("no temporary folder");
#else
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvane-XXXXXX").string();
        // mkdtemp writes the chosen name over the X characters, so pattern must be writable and
        // names the real folder afterwards.
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
#endif
    }
    ~TempFolder()
    {
        std::error_code error;
        // Access is restored to an entry before the increment descends into it, so a folder that a
        // test locked can still be emptied. Errors go to the error code because an exception must
        // not leave a destructor.
        for (auto it = std::filesystem::recursive_directory_iterator(m_path, error);
             it != std::filesystem::recursive_directory_iterator(); it.increment(error))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, error);
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, error);
        std::filesystem::remove_all(m_path, error);
    }
    // Two copies would both delete the same folder.
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::filesystem::path &path() const
    {
        return m_path;
    }
    // Names are UTF-8, also where the system's 8-bit code page is another.
    std::filesystem::path operator/(std::string_view name) const
    {
        return m_path / std::u8string(name.begin(), name.end());
    }

private:
    std::filesystem::path m_path;
};

inline void writeBytes(const std::filesystem::path &file, std::string_view bytes)
{
    // Binary mode keeps line ends as given on Windows too.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readBytes(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace quorvane::test
