#include "file_io.h"

#include "extended_path.h"

#include <algorithm>
#include <cstdint>
#include <random>

#include <windows.h>

#include <aclapi.h>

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
    void reset(HANDLE handle)
    {
        if (valid())
            CloseHandle(m_handle);
        m_handle = handle;
    }

private:
    HANDLE m_handle;
};

// Attributes that a new file in the folder would not have (an encrypted or compressed file in
// a folder that is neither): such a file is written in place.
constexpr DWORD droppedAttributes =
    FILE_ATTRIBUTE_COMPRESSED | FILE_ATTRIBUTE_ENCRYPTED | FILE_ATTRIBUTE_SPARSE_FILE;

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

bool readAll(HANDLE handle, std::string &bytes)
{
    char buffer[65536];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(handle, buffer, sizeof buffer, &n, nullptr))
            return false;
        if (n == 0)
            return true;
        bytes.append(buffer, n);
    }
}

bool rewind(HANDLE handle)
{
    return SetFilePointerEx(handle, LARGE_INTEGER {}, nullptr, FILE_BEGIN) != 0;
}

// Named streams beside the file's content, which a new file would not carry.
bool hasOtherStreams(const fs::path &file)
{
    WIN32_FIND_STREAM_DATA stream = {};
    const HANDLE find =
        FindFirstStreamW(extendedPath(file).c_str(), FindStreamInfoStandard, &stream, 0);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    bool other = false;
    do
        other = other || std::wstring_view(stream.cStreamName) != L"::$DATA";
    while (!other && FindNextStreamW(find, &stream));
    FindClose(find);
    return other;
}

// Gives the new file the old one's owner, group and access list, as a replacement must keep
// them; false where it may not (another user's file).
bool copySecurity(HANDLE from, HANDLE to)
{
    SECURITY_INFORMATION what =
        OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    PSID owner = nullptr;
    PSID group = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // A file system without security (FAT) has nothing to keep.
    if (GetSecurityInfo(from, SE_FILE_OBJECT, what, &owner, &group, &dacl, nullptr, &descriptor)
        != ERROR_SUCCESS)
        return true;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (GetSecurityDescriptorControl(descriptor, &control, &revision))
        what |= (control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION
                                              : UNPROTECTED_DACL_SECURITY_INFORMATION;
    // Inherited entries come from the folder, which both files share.
    const bool copied =
        SetSecurityInfo(to, SE_FILE_OBJECT, what, owner, group, dacl, nullptr) == ERROR_SUCCESS;
    LocalFree(descriptor);
    return copied;
}

// For a file that a new one could not stand in for: the old bytes go to a backup in the
// user's temporary folder first, so that a failed write can be undone.
bool writeInPlace(HANDLE target, std::string_view bytes)
{
    std::string old;
    if (!rewind(target) || !readAll(target, old))
        return false;
    wchar_t tempFolder[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, tempFolder);
    if (length == 0 || length > MAX_PATH)
        return false;
    fs::path backup;
    HANDLE raw = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && raw == INVALID_HANDLE_VALUE; ++attempt) {
        backup = fs::path(tempFolder) / temporaryName(L"quorvane-backup");
        raw = CreateFileW(extendedPath(backup).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (raw == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            return false;
    }
    FileHandle backupFile {raw};
    if (!backupFile.valid())
        return false;
    bool saved = writeAll(backupFile.get(), old) && FlushFileBuffers(backupFile.get());
    saved = backupFile.close() && saved;
    if (!saved) {
        DeleteFileW(extendedPath(backup).c_str());
        return false;
    }

    const auto put = [target](std::string_view content) {
        return rewind(target) && writeAll(target, content) && SetEndOfFile(target)
            && FlushFileBuffers(target);
    };
    const bool written = put(bytes);
    // The backup stays only if even the old bytes could not be put back.
    if (written || put(old))
        DeleteFileW(extendedPath(backup).c_str());
    return written;
}

enum class Resolved { Path, Dangling, Failed };

// Follows symbolic links and junctions to the file that is really written.
Resolved resolveLinks(const fs::path &path, fs::path &resolved)
{
    resolved = path;
    const std::wstring name = extendedPath(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return Resolved::Path;
    FileHandle handle {CreateFileW(name.c_str(), 0, shareAll, nullptr, OPEN_EXISTING,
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

} // namespace

std::optional<std::string> readFileBytes(const fs::path &path)
{
    FileHandle file {CreateFileW(extendedPath(path).c_str(), GENERIC_READ, shareAll, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr)};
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

bool replaceFileContent(const fs::path &path, std::string_view bytes)
{
    fs::path target;
    // A link that leads nowhere is not replaced by a file of its own.
    if (resolveLinks(path, target) != Resolved::Path)
        return false;
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = L".";

    const DWORD folderAttributes = GetFileAttributesW(extendedPath(folder).c_str());
    if (folderAttributes == INVALID_FILE_ATTRIBUTES
        || !(folderAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;

    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    FileHandle existing {INVALID_HANDLE_VALUE};
    bool inPlace = false;
    const std::wstring targetName = extendedPath(target);
    const DWORD targetAttributes = GetFileAttributesW(targetName.c_str());
    if (targetAttributes != INVALID_FILE_ATTRIBUTES) {
        if (targetAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))
            return false;
        // Opening it for writing asks the file's own permissions and locks.
        existing.reset(CreateFileW(targetName.c_str(), GENERIC_READ | GENERIC_WRITE, shareAll,
                                   nullptr, OPEN_EXISTING, 0, nullptr));
        BY_HANDLE_FILE_INFORMATION info = {};
        if (!existing.valid() || !isRegularFile(existing.get(), info))
            return false;
        if (targetAttributes & keptAttributes)
            attributes = targetAttributes & keptAttributes;
        inPlace = info.nNumberOfLinks > 1 || (targetAttributes & droppedAttributes)
            || hasOtherStreams(target);
    } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
        return false;
    }

    std::wstring temporary;
    HANDLE raw = INVALID_HANDLE_VALUE;
    for (int attempt = 0; !inPlace && attempt < 100 && raw == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = extendedPath(folder / temporaryName(target));
        raw = CreateFileW(temporary.c_str(), GENERIC_WRITE | READ_CONTROL | WRITE_DAC | WRITE_OWNER,
                          0, nullptr, CREATE_NEW, attributes, nullptr);
        if (raw == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
            // A folder that may not be written, holding a file that may.
            if (existing.valid() && GetLastError() == ERROR_ACCESS_DENIED)
                inPlace = true;
            else
                return false;
        }
    }
    FileHandle file {raw};
    if (!inPlace && !file.valid())
        return false;
    if (!inPlace && existing.valid() && !copySecurity(existing.get(), file.get())) {
        file.close();
        DeleteFileW(temporary.c_str());
        inPlace = true;
    }
    if (inPlace)
        return writeInPlace(existing.get(), bytes);

    existing.close();
    bool ok = writeAll(file.get(), bytes) && FlushFileBuffers(file.get());
    ok = file.close() && ok;
    ok = ok
        && MoveFileExW(temporary.c_str(), targetName.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) {
        DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

// The folder's own name, as the system resolves it, so that every path to it meets in one
// lock; a named mutex, since Windows cannot lock a folder.
FileUpdateLock::FileUpdateLock(const fs::path &file)
{
    fs::path folder = file.parent_path();
    if (folder.empty())
        folder = L".";
    FileHandle handle {CreateFileW(extendedPath(folder).c_str(), 0, shareAll, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
    if (!handle.valid())
        return;
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(
            handle.get(), name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
        if (length == 0)
            return;
        const bool fits = length < name.size();
        name.resize(length);
        if (fits)
            break;
    }
    CharUpperBuffW(name.data(), static_cast<DWORD>(name.size()));
    std::uint64_t hash = 14695981039346656037u; // FNV-1a
    for (const wchar_t c : name)
        hash = (hash ^ static_cast<std::uint16_t>(c)) * 1099511628211u;
    const std::wstring mutexName = L"Local\\quorvane-update-" + std::to_wstring(hash);
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, mutexName.c_str());
    if (!mutex)
        return;
    // An owner that ended without letting go leaves it abandoned, and so free.
    const DWORD waited = WaitForSingleObject(mutex, INFINITE);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        CloseHandle(mutex);
        return;
    }
    m_mutex = mutex;
}

FileUpdateLock::~FileUpdateLock()
{
    if (m_mutex) {
        ReleaseMutex(m_mutex);
        CloseHandle(m_mutex);
    }
}

} // namespace quorvane
