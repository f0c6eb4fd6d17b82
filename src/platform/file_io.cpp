/*
 * Reads whole files and replaces their content so that a failure leaves the old bytes in place or
 * puts them back. A replacement first resolves links, then checks the folder and the target, and
 * from these chooses between a rename over the target and writing in place behind a backup. The
 * rename path can still hand over to the in-place path when ownership cannot be kept. Replacing
 * takes no lock itself: a caller that reads, changes and writes a file holds a FileUpdateLock
 * around all three steps.
 */
#include "file_io.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace quorvane {
namespace fs = std::filesystem;

namespace {

constexpr mode_t anyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;

// Owns one descriptor and closes it on every way out of a scope; a negative one, from a failed
// open, is left alone.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    { }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_fd; }
    // Closes early to learn the result, since a write error may be reported only here. The member
    // is cleared first, so the destructor does not close the same number again.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// Follows symbolic links, also dangling ones, to the path that is really written.
fs::path resolveLinks(fs::path path)
{
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error)) || error)
            return path;
        fs::path target = fs::read_symlink(path, error);
        if (error)
            return path;
        // A relative link counts from the folder that holds it: /a/link leading to ../b/f gives
        // /a/../b/f.
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    // A loop of links ends here after 40 hops; stat then fails on the path with ELOOP, and nothing
    // is written.
    return path;
}

// For a.txt this gives .a.txt., ten random characters and .tmp. The name may be taken already; the
// caller finds out by creating it with O_EXCL.
std::string temporaryName(const fs::path &target)
{
    static std::mt19937_64 generator {std::random_device {}()};
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string suffix;
    for (int i = 0; i < 10; ++i)
        suffix += digits[generator() % 36];
    std::string name = ".";
    name.append(target.filename().string()).append(".").append(suffix).append(".tmp");
    return name;
}

// A write may accept fewer bytes than asked: if 4 of 10 go through, the next round offers the
// other 6.
bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// As writeAll, but at a given offset whatever the descriptor's position, so a second pass can
// start at 0 again without seeking.
bool writeAllAt(int fd, std::string_view bytes, off_t offset)
{
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
        offset += n;
    }
    return true;
}

// Reads from offset 0 without moving the descriptor's position. An empty file gives an empty
// string, a failed read nullopt.
std::optional<std::string> readAll(int fd)
{
    std::string bytes;
    char buffer[65536];
    for (off_t offset = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (n == 0)
            return bytes;
        bytes.append(buffer, static_cast<std::size_t>(n));
        offset += n;
    }
}

// Without this a write past the file-size limit ends the process instead of failing.
void ignoreFileSizeSignal()
{
    static const bool ignored = [] { return ::signal(SIGXFSZ, SIG_IGN) != SIG_ERR; }();
    (void)ignored;
}

// Attributes that a new file would not get; the security label is given anew by the system.
bool hasExtendedAttributes(const fs::path &file)
{
    const ssize_t size = ::listxattr(file.c_str(), nullptr, 0);
    if (size <= 0)
        return false;
    std::vector<char> names(static_cast<std::size_t>(size));
    const ssize_t got = ::listxattr(file.c_str(), names.data(), names.size());
    // The names lie one after another, each ended by a zero byte: after security.selinux, 16
    // characters long, the next starts at 17.
    for (ssize_t at = 0; at < got;) {
        const std::string_view name(names.data() + at);
        if (name != "security.selinux")
            return true;
        at += static_cast<ssize_t>(name.size()) + 1;
    }
    return false;
}

// The bits are checked apart from access(), which lets root write even a file of mode 0444.
bool mayWrite(const struct stat &info, const fs::path &path)
{
    return (info.st_mode & anyWriteBit) != 0 && ::access(path.c_str(), W_OK) == 0;
}

// The old bytes go to the temporary folder first; they stay there only if they could not
// be put back.
bool writeInPlace(const fs::path &target, std::string_view bytes)
{
    // Opened without O_TRUNC, because the old content must still be read from it.
    FileDescriptor fd {::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK)};
    struct stat info = {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const auto old = readAll(fd.get());
    if (!old)
        return false;

    std::error_code error;
    std::string backupPath = (fs::temp_directory_path(error) / "quorvane-backup-XXXXXX").string();
    if (error)
        return false;
    // mkostemp puts the real name into backupPath, which the unlink calls below rely on, and makes
    // the file accessible to its owner only.
    FileDescriptor backup {::mkostemp(backupPath.data(), O_CLOEXEC)};
    if (backup.get() < 0)
        return false;
    const bool saved = writeAll(backup.get(), *old) && ::fsync(backup.get()) == 0;
    if (!(backup.close() && saved)) {
        ::unlink(backupPath.c_str());
        return false;
    }

    // Cutting comes after writing: with 4 new bytes over 10 old ones, ftruncate removes the last
    // 6. Restoring uses the same steps.
    const auto put = [&](std::string_view content) {
        return writeAllAt(fd.get(), content, 0)
            && ::ftruncate(fd.get(), static_cast<off_t>(content.size())) == 0
            && ::fsync(fd.get()) == 0;
    };
    const bool written = put(bytes);
    if (written || put(*old))
        ::unlink(backupPath.c_str());
    // False even after a successful restore, as the new bytes are not there.
    return written;
}

// OwnerNotKept is apart from Failed because only it makes the caller go on to write in place.
enum class Replaced { Done, Failed, OwnerNotKept };

// The folder must be the target's own, since rename cannot cross file systems. A null targetInfo
// means that there is no target yet, and the new file keeps the mode that the umask leaves of
// 0666.
Replaced replaceAtomically(const fs::path &target, const fs::path &folder,
                           const struct stat *targetInfo, std::string_view bytes)
{
    fs::path temporary;
    int raw = -1;
    for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
        temporary = folder / temporaryName(target);
        raw = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (raw < 0 && errno != EEXIST)
            return Replaced::Failed;
    }
    if (raw < 0)
        return Replaced::Failed;
    FileDescriptor fd {raw};

    bool ok = true;
    if (targetInfo) {
        // The mask drops the file type: 0100644 becomes 0644.
        ok = ::fchmod(fd.get(), targetInfo->st_mode & 07777) == 0;
        struct stat made = {};
        // A refused fchown matters only if the new file's owner or group really differs from the
        // target's.
        if (ok && ::fchown(fd.get(), targetInfo->st_uid, targetInfo->st_gid) != 0
            && (::fstat(fd.get(), &made) != 0 || made.st_uid != targetInfo->st_uid
                || made.st_gid != targetInfo->st_gid)) {
            fd.close();
            ::unlink(temporary.c_str());
            return Replaced::OwnerNotKept;
        }
    }
    // Flushed before the rename; otherwise a crash could leave the target's name on a file whose
    // bytes never reached the disk.
    ok = ok && writeAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
    ok = fd.close() && ok;
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return Replaced::Failed;
    }
    // Flushing the folder makes the rename itself last through a crash. Its result is not used, as
    // the target already has the new content.
    FileDescriptor folderFd {::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (folderFd.get() >= 0)
        ::fsync(folderFd.get());
    return Replaced::Done;
}

} // namespace

std::optional<std::string> readFileBytes(const fs::path &path)
{
    // Without blocking on a pipe: only a regular file has a whole content to read.
    FileDescriptor fd {::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (fd.get() < 0)
        return std::nullopt;
    struct stat info = {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    std::string bytes;
    // The size is only a hint: reading goes on to the end, so a file that reports 0 bytes, as many
    // under /proc do, is still read whole.
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

bool replaceFileContent(const fs::path &path, std::string_view bytes)
{
    ignoreFileSizeSignal();
    const fs::path target = resolveLinks(path);
    fs::path folder = target.parent_path();
    // A bare name such as notes.txt has an empty parent, which stat and open would refuse.
    if (folder.empty())
        folder = ".";

    struct stat folderInfo = {};
    const bool folderWritable = ::stat(folder.c_str(), &folderInfo) == 0
        && S_ISDIR(folderInfo.st_mode) && mayWrite(folderInfo, folder);

    struct stat targetInfo = {};
    // Only ENOENT means that a file may be created; after another error it is unknown what stands
    // there.
    if (::stat(target.c_str(), &targetInfo) != 0) {
        if (errno != ENOENT || !folderWritable)
            return false;
        return replaceAtomically(target, folder, nullptr, bytes) == Replaced::Done;
    }
    if (!S_ISREG(targetInfo.st_mode) || !mayWrite(targetInfo, target))
        return false;
    // With two hard links, a rename would leave the other name on the old content.
    if (!folderWritable || targetInfo.st_nlink > 1 || hasExtendedAttributes(target))
        return writeInPlace(target, bytes);
    switch (replaceAtomically(target, folder, &targetInfo, bytes)) {
    case Replaced::Done:
        return true;
    case Replaced::Failed:
        break;
    case Replaced::OwnerNotKept:
        return writeInPlace(target, bytes);
    }
    return false;
}

// The lock belongs to this one opening of the folder, so a second FileUpdateLock for the same
// folder waits even within one process; a thread that already holds one must not make another.
FileUpdateLock::FileUpdateLock(const fs::path &file)
{
    fs::path folder = file.parent_path();
    if (folder.empty())
        folder = ".";
    m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd >= 0) {
        // Repeats only when a signal interrupts the wait; another error ends the loop without the
        // lock.
        while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) { }
    }
}

FileUpdateLock::~FileUpdateLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // and with it the lock
}

} // namespace quorvane
