#include "file_io.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvane {
namespace fs = std::filesystem;

namespace {

constexpr mode_t anyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;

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
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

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
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path;
}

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

bool writeFileAtomically(const fs::path &path, std::string_view bytes)
{
    const fs::path target = resolveLinks(path);
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";

    struct stat folderInfo = {};
    if (::stat(folder.c_str(), &folderInfo) != 0 || !S_ISDIR(folderInfo.st_mode)
        || (folderInfo.st_mode & anyWriteBit) == 0 || ::access(folder.c_str(), W_OK) != 0)
        return false;

    struct stat targetInfo = {};
    const bool exists = ::stat(target.c_str(), &targetInfo) == 0;
    if (exists
        && (!S_ISREG(targetInfo.st_mode) || (targetInfo.st_mode & anyWriteBit) == 0
            || ::access(target.c_str(), W_OK) != 0))
        return false;
    if (!exists && errno != ENOENT)
        return false;

    fs::path temporary;
    int raw = -1;
    for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
        temporary = folder / temporaryName(target);
        raw = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (raw < 0 && errno != EEXIST)
            return false;
    }
    if (raw < 0)
        return false;
    FileDescriptor fd {raw};

    bool ok = true;
    if (exists) {
        ok = ::fchmod(fd.get(), targetInfo.st_mode & 07777) == 0;
        // Keeps the owner where we may; an unprivileged user simply stays the owner.
        [[maybe_unused]] const int chowned
            = ::fchown(fd.get(), targetInfo.st_uid, targetInfo.st_gid);
    }
    ok = ok && writeAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
    ok = fd.close() && ok;
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    FileDescriptor folderFd {::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (folderFd.get() >= 0)
        ::fsync(folderFd.get());
    return true;
}

} // namespace quorvane
