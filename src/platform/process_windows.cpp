/*
 * Gives the process functions their Windows form: wide system calls supply the folder and the
 * arguments, and the C runtime's descriptors carry the input and output. The console is attached
 * only if standard output has no handle yet. Binary mode has to be set before the first byte
 * passes, because readStandardInput and the output functions use whatever mode the descriptor has
 * at that moment.
 */
#include "process.h"

#include "code_page.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace quorvane {

std::filesystem::path executableFolder(const char *argv0)
{
    wchar_t buffer[32768];
    const DWORD length = GetModuleFileNameW(nullptr, buffer, 32768);
    // A result equal to the buffer size means the path was cut off, so it is not used.
    if (length > 0 && length < 32768)
        return std::filesystem::path(std::wstring(buffer, length)).parent_path();
    std::error_code error;
    const auto absolute = std::filesystem::absolute(argv0 ? argv0 : "", error);
    return error ? std::filesystem::path() : absolute.parent_path();
}

std::vector<std::string> commandLineArguments(int argc, char *argv[])
{
    // The 8-bit arguments are in the ANSI code page, which cannot hold every file name.
    int count = 0;
    if (LPWSTR *wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        std::vector<std::string> arguments;
        for (int i = 1; i < count; ++i)
            arguments.push_back(utf16ToUtf8(reinterpret_cast<const char16_t *>(wide[i])));
        // The pointers and their strings share one allocation, so a single LocalFree releases
        // them, after the loop has copied each argument.
        LocalFree(wide);
        return arguments;
    }
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void useParentConsole()
{
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if ((output == nullptr || output == INVALID_HANDLE_VALUE)
        && AttachConsole(ATTACH_PARENT_PROCESS)) {
        [[maybe_unused]] FILE *out = std::freopen("CONOUT$", "w", stdout);
        [[maybe_unused]] FILE *err = std::freopen("CONOUT$", "w", stderr);
    }
    // The findings are UTF-8; the console shows them as such until the program ends.
    if (GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_CHAR) {
        // Being static, it records the code page once, before the change below, and its destructor
        // puts that one back at normal program exit; a second call does not overwrite the recorded
        // value.
        static struct RestoreCodePage
        {
            UINT before = GetConsoleOutputCP();
            ~RestoreCodePage() { SetConsoleOutputCP(before); }
        } restore;
        SetConsoleOutputCP(CP_UTF8);
    }
}

void useBinaryStandardInput()
{
    _setmode(_fileno(stdin), _O_BINARY);
}

std::optional<std::string> readStandardInput(std::error_code &error)
{
    std::string bytes;
    char buffer[65536];
    for (;;) {
        // Returns 0 at the end of input; a count below the buffer size is just a short read, so
        // the loop goes on.
        const int n = _read(0, buffer, sizeof buffer);
        if (n < 0) {
            error = std::error_code(errno, std::generic_category());
            return std::nullopt;
        }
        if (n == 0)
            return bytes;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

void useBinaryStandardOutput()
{
    _setmode(_fileno(stdout), _O_BINARY);
}

} // namespace quorvane
