#include "file_io.h"

#include <algorithm>
#include <random>

#include <windows.h>

namespace quorvane {
namespace fs = std::filesystem;

namespace {

constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Attributes that a replacement carries over from the file it replaces.
constexpr DWORD keptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM
    | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

class FileHandle
{
public:
    explicit FileHandle(HANDLE handle)
        : m_handle(handle)
    { }
    ~FileHandle()
    {
        if (valid())
            CloseHandle(m_handle);
    }
    FileHandle(const FileHandle &) = delete;
    FileHandle &operator=(const FileHandle &) = delete;
    HANDLE get() const { return m_handle; }
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    bool close()
    {
        const HANDLE handle = m_handle;
        m_handle = INVALID_HANDLE_VALUE;
        return CloseHandle(handle) != 0;
    }

private:
    HANDLE m_handle;
};

// A file on a disk, not a folder, a pipe, a console or a device such as NUL.
bool isRegularFile(HANDLE handle, BY_HANDLE_FILE_INFORMATION &info)
{
    return GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info)
        && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool writeAll(HANDLE handle, std::string_view bytes)
{
    while (!bytes.empty()) {
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0)
            return false;
        bytes.remove_prefix(written);
    }
    return true;
}

enum class Resolved { Path, Dangling, Failed };

// Follows symbolic links and junctions to the file that is really written.
Resolved resolveLinks(const fs::path &path, fs::path &resolved)
{
    resolved = path;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return Resolved::Path;
    FileHandle handle {CreateFileW(path.c_str(), 0, shareAll, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
    if (!handle.valid())
        return Resolved::Dangling;
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(
            handle.get(), buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
        if (length == 0)
            return Resolved::Failed;
        const bool fits = length < buffer.size();
        buffer.resize(length);
        if (fits) {
            resolved = buffer;
            return Resolved::Path;
        }
    }
}

std::wstring temporaryName(const fs::path &target)
{
    static std::mt19937_64 generator {std::random_device {}()};
    static constexpr wchar_t digits[] = L"0123456789abcdefghijklmnopqrstuvwxyz";
    std::wstring name = L".";
    name.append(target.filename().native()).append(L".");
    for (int i = 0; i < 10; ++i)
        name += digits[generator() % 36];
    return name.append(L".tmp");
}

} // namespace

std::optional<std::string> readFileBytes(const fs::path &path)
{
    FileHandle file {CreateFileW(path.c_str(), GENERIC_READ, shareAll, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_SEQUENTIAL_SCAN, nullptr)};
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!file.valid() || !isRegularFile(file.get(), info))
        return std::nullopt;
    std::string bytes;
    bytes.reserve((static_cast<std::size_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    char buffer[65536];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(file.get(), buffer, sizeof buffer, &n, nullptr))
            return std::nullopt;
        if (n == 0)
            break;
        bytes.append(buffer, n);
    }
    return bytes;
}

bool writeFileAtomically(const fs::path &path, std::string_view bytes)
{
    fs::path target;
    // A link that leads nowhere is not replaced by a file of its own.
    if (resolveLinks(path, target) != Resolved::Path)
        return false;
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = L".";

    const DWORD folderAttributes = GetFileAttributesW(folder.c_str());
    if (folderAttributes == INVALID_FILE_ATTRIBUTES
        || !(folderAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;

    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    const DWORD targetAttributes = GetFileAttributesW(target.c_str());
    if (targetAttributes != INVALID_FILE_ATTRIBUTES) {
        if (targetAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))
            return false;
        // Opening it for writing asks the file's own permissions and locks.
        FileHandle existing {CreateFileW(target.c_str(), GENERIC_WRITE, shareAll, nullptr,
                                         OPEN_EXISTING, 0, nullptr)};
        BY_HANDLE_FILE_INFORMATION info = {};
        if (!existing.valid() || !isRegularFile(existing.get(), info))
            return false;
        if (targetAttributes & keptAttributes)
            attributes = targetAttributes & keptAttributes;
    } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
        return false;
    }

    fs::path temporary;
    HANDLE raw = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && raw == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = folder / temporaryName(target);
        raw = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes,
                          nullptr);
        if (raw == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            return false;
    }
    FileHandle file {raw};
    if (!file.valid())
        return false;

    bool ok = writeAll(file.get(), bytes) && FlushFileBuffers(file.get());
    ok = file.close() && ok;
    ok = ok
        && MoveFileExW(temporary.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) {
        DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace quorvane
