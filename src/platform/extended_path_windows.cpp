#include "extended_path.h"

#include <windows.h>

namespace quorvane {

std::wstring extendedPath(const std::filesystem::path &path)
{
    const std::wstring &given = path.native();
    // Taken literally already: the extended form, devices and pipes, and the NT form.
    if (given.starts_with(L"\\\\?\\") || given.starts_with(L"\\\\.\\")
        || given.starts_with(L"\\??\\"))
        return given;
    const DWORD size = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return given;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(given.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size)
        return given;
    full.resize(length);
    // CreateDirectory's limit is 12 characters below MAX_PATH, room for an 8.3 name.
    if (full.size() < MAX_PATH - 12 || full.starts_with(L"\\\\.\\"))
        return given;
    if (full.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

} // namespace quorvane
