#pragma once

#include <filesystem>
#include <string>

namespace quorvane {

// A path as the Win32 file functions take it whatever its length. One that MAX_PATH would
// cut short is made absolute and given the \\?\ prefix, which lifts the limit; since the
// system takes that form as it stands, the path is first normalised as the system would
// normalise it (separators, "." and "..", the current folder). Shorter paths, device and
// pipe names, and paths already in that form are given back as they are.
std::wstring extendedPath(const std::filesystem::path &path);

} // namespace quorvane
