#pragma once

#include <cerrno>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace quorvane::test {

struct ChildOptions
{
    // Run as an ordinary user: permissions do not bind root, so a test running as root
    // gives the child the user "nobody".
    bool unprivileged = false;
    // RLIMIT_FSIZE for the child, in bytes; 0 for none.
    rlim_t fileSizeLimit = 0;
};

// The uid and gid a test's unprivileged child runs as; the test's own when it is not root.
inline std::pair<uid_t, gid_t> unprivilegedUser()
{
    if (::geteuid() != 0)
        return {::geteuid(), ::getegid()};
    const passwd *nobody = ::getpwnam("nobody");
    return nobody ? std::pair {nobody->pw_uid, nobody->pw_gid} : std::pair {65534u, 65534u};
}

// Gives the files a test prepared to the unprivileged user, so that only the permission
// bits the test sets decide what it may do.
inline void handToUnprivilegedUser(const std::filesystem::path &root)
{
    const auto [uid, gid] = unprivilegedUser();
    if (::geteuid() != 0)
        return;
    [[maybe_unused]] int ignored = ::lchown(root.c_str(), uid, gid);
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root))
        ignored = ::lchown(entry.path().c_str(), uid, gid);
}

// Runs body in a forked child and gives its exit code, or 128 + the signal that ended it.
// The body's result is the exit code; it must not return through gtest assertions.
inline int runInChild(const std::function<int()> &body, ChildOptions options = {})
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (options.unprivileged && ::geteuid() == 0) {
            const auto [uid, gid] = unprivilegedUser();
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(120);
        }
        if (options.fileSizeLimit) {
            const rlimit limit {options.fileSizeLimit, options.fileSizeLimit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(121);
        }
        ::_exit(body());
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

} // namespace quorvane::test
