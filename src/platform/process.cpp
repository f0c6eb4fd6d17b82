#include "process.h"

#include <system_error>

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
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void useParentConsole()
{ }

void useBinaryStandardInput()
{ }

void useBinaryStandardOutput()
{ }

} // namespace quorvane
