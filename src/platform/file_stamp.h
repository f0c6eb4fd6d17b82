#pragma once

#include <cstdint>
#include <filesystem>

namespace quorvane {

// What tells a file that was read from the same file after it changed: whether it is a
// regular file, when it was last written and its size. Cheap enough to take before every use
// of what was read from it.
struct FileStamp
{
    bool exists = false;
    std::filesystem::file_time_type time;
    std::uintmax_t size = 0;

    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

// The stamp of the file as it is now; a file that cannot be asked about does not exist.
FileStamp fileStampOf(const std::filesystem::path &file);

} // namespace quorvane
