#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

// The whole file; nullopt when it is missing, unreadable or not a regular file (a folder,
// a pipe, a device).
std::optional<std::string> readFileBytes(const std::filesystem::path &path);

// Replaces the file's whole content with bytes; true once the new bytes are on the disk.
// On false the file holds exactly what it held before, and nothing is left behind.
//
// - A symbolic link is followed; the file it points to is the one replaced.
// - Refused, with nothing touched: a target that is not a regular file, and an existing
//   target without any write permission bit or that the process may not write (a
//   read-only file stays unwritten). A missing target is created, in a folder that the
//   process may write.
// - Normally atomic: the bytes go to a new file beside the target (same folder, a hidden
//   name ending in ".tmp"), taking the target's mode and, where the process may, its owner
//   and group, are flushed to the disk (fsync), and the new file is renamed over the
//   target. A failure at any step removes the new file.
// - In place instead, where a rename would lose something or cannot be done: the target's
//   folder may not be written although the file may; the target has more than one hard
//   link; it carries extended attributes (ACLs included); or the new file could not be
//   given the target's owner or group. Then the old bytes are first copied to a backup
//   file in the user's temporary folder (TMPDIR, else /tmp), flushed to the disk; the new
//   bytes are written over the target from its start, the target is cut to their length and
//   flushed. If any of that fails, the old bytes are written back from the backup. The
//   backup is removed once the target holds either the new bytes or the old ones again; it
//   stays only if even the restore failed, so the old bytes are never lost. Without a
//   backup (the old bytes cannot be read, or the temporary folder cannot be written)
//   nothing is written.
// - A write past the process's file-size limit fails with an error like any other write
//   error: the first call sets SIGXFSZ to be ignored for the process, so that it cannot
//   end the program.
// - On Windows the same rule in its terms: the new file takes the target's hidden, system
//   and archive attributes and its owner, group and access list; in place where the file
//   has more than one hard link or named streams, is compressed, encrypted or sparse, where
//   the folder may not be written, or where the new file could not be given the owner or
//   access list; the backup goes to the user's temporary folder (GetTempPath). The
//   replacement is MoveFileEx with write-through after FlushFileBuffers.
bool replaceFileContent(const std::filesystem::path &path, std::string_view bytes);

// Held for the whole of one read-change-write update of a file: every update that the
// program makes takes it, so that two programs updating one file take turns and neither
// writes over the other's change. It is advisory (other programs are not held up) and
// taken on the file's folder, since a replaced file is a new file. Where it cannot be
// taken (the folder cannot be opened) the update goes ahead without it. On Windows it is a
// named mutex for the folder's resolved name.
class FileUpdateLock
{
public:
    explicit FileUpdateLock(const std::filesystem::path &file);
    ~FileUpdateLock();
    FileUpdateLock(const FileUpdateLock &) = delete;
    FileUpdateLock &operator=(const FileUpdateLock &) = delete;

private:
#ifdef _WIN32
    void *m_mutex = nullptr;
#else
    int m_fd = -1;
#endif
};

} // namespace quorvane
