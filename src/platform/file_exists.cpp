/*
 * Asks the system about the path once, following links; an error counts as no, and a device or
 * pipe as yes.
 */
#include "file_exists.h"

namespace quorvane {

bool fileExists(const std::filesystem::path &path) noexcept
{
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

} // namespace quorvane
