#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

// The whole file; nullopt when it is missing, unreadable or not a regular file (a folder,
// a pipe, a device).
std::optional<std::string> readFileBytes(const std::filesystem::path &path);

// Replaces the file's content as one step: the bytes go to a new file beside the target,
// which is then renamed over it, so a failure leaves the old file whole. A target without
// any write permission bit, or whose folder has none, counts as read-only and is not
// written. A symbolic link is followed and the file it points to is replaced.
bool writeFileAtomically(const std::filesystem::path &path, std::string_view bytes);

} // namespace quorvane
