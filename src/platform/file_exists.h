#pragma once

#include <filesystem>

namespace quorvane {

// Yes for a file, no for a folder or nothing; never fails.
bool fileExists(const std::filesystem::path &path) noexcept;

} // namespace quorvane
