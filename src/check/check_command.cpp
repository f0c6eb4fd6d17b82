#include "check_command.h"

#include "catalogue/catalogue_file.h"
#include "language/analyzer.h"
#include "platform/code_page.h"
#include "platform/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace quorvane {
namespace {

constexpr std::string_view usage =
    "用法：quorvane --check [--catalogue 文件] 脚本...\n"
    "      quorvane --help\n"
    "\n"
    "  --check           检查脚本文件（代码页 936），不打开窗口；每个发现输出一行：\n"
    "                    文件:行:列: error|warning: 说明\n"
    "  --catalogue 文件  使用指定的命令目录，默认为程序所在文件夹中的 Chinese.lst\n"
    "  --help            显示本说明\n"
    "\n"
    "退出状态：0 没有错误；1 发现错误；2 文件或命令目录无法读取，或用法不对。\n"
    "不带参数时启动程序窗口。\n";

std::filesystem::path pathOf(std::string_view utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string readFailure(const std::filesystem::path &file)
{
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    if (status.type() == std::filesystem::file_type::not_found)
        return "文件不存在";
    if (status.type() == std::filesystem::file_type::directory)
        return "这是文件夹";
    if (error)
        return error.message();
    if (status.type() != std::filesystem::file_type::regular)
        return "不是普通文件";
    std::ifstream probe(file, std::ios::binary);
    if (!probe)
        return std::strerror(errno);
    return "无法读取";
}

std::string decodeScript(std::string bytes)
{
    // An editor's UTF-8 mark is no text of the script.
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.erase(0, 3);
    return decodeCodePage(CodePageBytes(std::move(bytes)));
}

// #inc names are looked up in the script's folder. A name with a drive or a backslash points
// somewhere on the engine's machine, so its text stays unknown.
language::IncludeFile resolveInclude(const std::filesystem::path &folder, std::string_view name)
{
    language::IncludeFile file;
    if (name.empty() || name.find_first_of("\\:") != std::string_view::npos
        || name.front() == '/') {
        file.status = language::IncludeStatus::Unreadable;
        return file;
    }
    const auto encoded = encodeCodePage(name);
    if (!encoded)
        return file;
    const std::filesystem::path path = folder / pathOf(name);
    std::error_code error;
    if (!std::filesystem::exists(path, error) && !error) {
        file.status = language::IncludeStatus::Missing;
        return file;
    }
    auto bytes = readFileBytes(path);
    if (!bytes)
        return file;
    file.status = language::IncludeStatus::Read;
    file.text = decodeScript(std::move(*bytes));
    return file;
}

} // namespace

bool isCheckCommandLine(const std::vector<std::string> &arguments)
{
    return !arguments.empty() && (arguments.front() == "--check" || arguments.front() == "--help");
}

int runCheckCommand(const std::vector<std::string> &arguments,
                    const std::filesystem::path &programFolder, std::ostream &out,
                    std::ostream &err)
{
    if (arguments.empty() || arguments.front() == "--help") {
        out << usage;
        return 0;
    }
    std::filesystem::path catalogue = cataloguePath(programFolder);
    std::string catalogueName = catalogue.string();
    std::vector<std::string> scripts;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--catalogue") {
            if (i + 1 == arguments.size()) {
                err << "quorvane: --catalogue 后缺少文件名\n" << usage;
                return 2;
            }
            catalogueName = arguments[++i];
            catalogue = pathOf(catalogueName);
        } else if (arguments[i] == "--") {
            scripts.insert(scripts.end(), arguments.begin() + static_cast<long>(i) + 1,
                           arguments.end());
            break;
        } else if (arguments[i].starts_with("--")) {
            err << "quorvane: 未知选项 " << arguments[i] << "\n" << usage;
            return 2;
        } else {
            scripts.push_back(arguments[i]);
        }
    }
    if (scripts.empty()) {
        err << "quorvane: 没有指定要检查的脚本\n" << usage;
        return 2;
    }
    const auto entries = readCommandSyntaxes(catalogue);
    if (!entries) {
        err << "quorvane: " << catalogueName << ": 无法读取命令目录：" << readFailure(catalogue)
            << "\n";
        return 2;
    }
    std::vector<language::CatalogueCommand> commands;
    commands.reserve(entries->size());
    for (const auto &entry : *entries)
        commands.push_back({entry.name, entry.syntax, {}});
    const language::CommandSet commandSet(commands);

    int status = 0;
    for (const auto &script : scripts) {
        const std::filesystem::path path = pathOf(script);
        auto bytes = readFileBytes(path);
        if (!bytes) {
            err << "quorvane: " << script << ": 无法读取：" << readFailure(path) << "\n";
            status = 2;
            continue;
        }
        const std::string text = decodeScript(std::move(*bytes));
        const std::filesystem::path folder = path.parent_path();
        const auto analysis = language::analyseScript(
            commandSet, text, [&](std::string_view name) { return resolveInclude(folder, name); });
        for (const auto &finding : analysis.diagnostics) {
            const bool error = finding.severity == language::Severity::Error;
            out << script << ':' << finding.line + 1 << ':' << finding.startColumn + 1 << ": "
                << (error ? "error" : "warning") << ": " << finding.message << '\n';
            if (error && status == 0)
                status = 1;
        }
    }
    out.flush();
    return status;
}

language::IncludeFile readScriptInclude(const std::filesystem::path &scriptFolder,
                                        std::string_view name)
{
    return resolveInclude(scriptFolder, name);
}

std::filesystem::path executableFolder(const char *argv0)
{
    std::error_code error;
#ifdef _WIN32
    wchar_t buffer[32768];
    const DWORD length = GetModuleFileNameW(nullptr, buffer, 32768);
    if (length > 0 && length < 32768)
        return std::filesystem::path(std::wstring(buffer, length)).parent_path();
#else
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        return self.parent_path();
#endif
    const auto absolute = std::filesystem::absolute(argv0 ? argv0 : "", error);
    return error ? std::filesystem::path() : absolute.parent_path();
}

std::vector<std::string> commandLineArguments(int argc, char *argv[])
{
#ifdef _WIN32
    // The 8-bit arguments are in the ANSI code page, which cannot hold every file name.
    int count = 0;
    if (LPWSTR *wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        std::vector<std::string> arguments;
        for (int i = 1; i < count; ++i)
            arguments.push_back(utf16ToUtf8(reinterpret_cast<const char16_t *>(wide[i])));
        LocalFree(wide);
        return arguments;
    }
#endif
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void useParentConsole()
{
#ifdef _WIN32
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if ((output == nullptr || output == INVALID_HANDLE_VALUE)
        && AttachConsole(ATTACH_PARENT_PROCESS)) {
        [[maybe_unused]] FILE *out = std::freopen("CONOUT$", "w", stdout);
        [[maybe_unused]] FILE *err = std::freopen("CONOUT$", "w", stderr);
    }
    // The findings are UTF-8; the console shows them as such until the program ends.
    if (GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_CHAR) {
        static struct RestoreCodePage
        {
            UINT before = GetConsoleOutputCP();
            ~RestoreCodePage() { SetConsoleOutputCP(before); }
        } restore;
        SetConsoleOutputCP(CP_UTF8);
    }
#endif
}

} // namespace quorvane
