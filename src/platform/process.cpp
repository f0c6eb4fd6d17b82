/*
 * Finds the program's folder and arguments and reads standard input on a system with /proc and
 * POSIX read; the console and binary-mode calls do nothing here, since read hands over bytes
 * untranslated.
 */
#include "process.h"

#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace quorvane {

std::filesystem::path executableFolder(const char *argv0)
{
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        return self.parent_path();
    const auto absolute = std::filesystem::absolute(argv0 ? argv0 : "", error);
    return error ? std::filesystem::path() : absolute.parent_path();
}

std::vector<std::string> commandLineArguments(int argc, char *argv[])
{
    // With argc 0 there is no program name to skip, and argv + 1 would lie past the end of the
    // range.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void useParentConsole()
{ }

void useBinaryStandardInput()
{ }

std::optional<std::string> readStandardInput(std::error_code &error)
{
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(0, buffer, sizeof buffer);
        if (n < 0) {
            // A signal interrupted the call before any byte arrived, so asking again loses
            // nothing.
            if (errno == EINTR)
                continue;
            error = std::error_code(errno, std::generic_category());
            return std::nullopt;
        }
        if (n == 0)
            return bytes;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

void useBinaryStandardOutput()
{ }

} // namespace quorvane
