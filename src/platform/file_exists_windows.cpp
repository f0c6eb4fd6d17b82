/*
 * Answers from one attribute query where that is enough, and opens a handle only for a reparse
 * point, whose own attributes describe the link and not what it leads to.
 */
#include "file_exists.h"

#include "extended_path.h"

#include <windows.h>

namespace quorvane {

bool fileExists(const std::filesystem::path &path) noexcept
{
    const std::wstring name = extendedPath(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return true;
    // A link counts as what it leads to: a file, a folder or nothing.
    const HANDLE handle =
        CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // Opening follows the link, so one that leads nowhere fails here and counts as nothing.
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info = {};
    const bool isFile = GetFileInformationByHandle(handle, &info)
        && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    CloseHandle(handle);
    return isFile;
}

} // namespace quorvane
