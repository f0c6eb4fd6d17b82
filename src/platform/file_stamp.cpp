/*
 * Queries a file's type, write time and size through one shared error code, so a failed query
 * gives a stamp instead of an exception.
 */
#include "file_stamp.h"

#include <system_error>

namespace quorvane {

FileStamp fileStampOf(const std::filesystem::path &file)
{
    FileStamp stamp;
    std::error_code error;
    if (file.empty() || !std::filesystem::is_regular_file(file, error))
        return stamp;
    stamp.time = std::filesystem::last_write_time(file, error);
    // A successful file_size would clear an earlier error, so it must not run after one.
    if (!error)
        stamp.size = std::filesystem::file_size(file, error);
    stamp.exists = !error;
    return stamp;
}

} // namespace quorvane
