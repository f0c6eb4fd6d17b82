#include "check_command.h"

#include "catalogue/catalogue_commands.h"
#include "catalogue/catalogue_file.h"
#include "check_report.h"
#include "language/analyzer.h"
#include "language/diagnostic_codes.h"
#include "language/display_text.h"
#include "platform/code_page.h"
#include "platform/file_io.h"
#include "script/script_file.h"
#include "script/script_settings.h"
#include "script_sources.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <optional>

namespace quorvane {
namespace {

std::string_view severityTitle(language::Severity severity)
{
    switch (severity) {
    case language::Severity::Error:
        return "错误";
    case language::Severity::Warning:
        return "警告";
    case language::Severity::Info:
        break;
    }
    return "提示";
}

constexpr std::string_view usage =
    "用法：quorvane --check [选项] 脚本或文件夹...\n"
    "      quorvane --explain 代码\n"
    "      quorvane --lsp\n"
    "      quorvane --version\n"
    "      quorvane --help\n"
    "\n"
    "  --check               检查脚本文件（代码页 936），不打开窗口；文件夹中的 *.txt 和\n"
    "                        *.osc 文件逐个检查（不跟随链接）；- 从标准输入读取一个脚本\n"
    "  --catalogue 文件      使用指定的命令目录，默认为程序所在文件夹中的 Chinese.lst\n"
    "  --format=格式         text（默认，每个发现一行：文件:行:列: error|warning: 说明 [代码]）、\n"
    "                        json 或 sarif（SARIF 2.1.0）\n"
    "  --werror              警告也算作错误（影响退出状态）\n"
    "  --no-config           不读取脚本所在文件夹或其上层文件夹中的 .quorvane.toml\n"
    "  --stdin-name 名称     标准输入的脚本在输出中的名称，其 #inc 文件在该名称所在的文件夹中查找\n"
    "  --explain 代码        说明一种发现：原因、错误的写法和正确的写法\n"
    "  --lsp                 作为语言服务器（Language Server Protocol）在标准输入和输出上\n"
    "                        为编辑器检查、补全和导航脚本，不打开窗口\n"
    "  --version             显示版本\n"
    "  --help                显示本说明\n"
    "\n"
    "脚本中的注释行\n"
    "  // quorvane-disable-next-line 代码[, 代码…]   不报告下一行的这些发现\n"
    "  // quorvane-disable 代码[, 代码…]             不报告整个文件的这些发现\n"
    "\n"
    "退出状态：0 没有错误；1 发现错误；2 文件或命令目录无法读取、代码未知，或用法不对。\n"
    "不带参数时启动程序窗口。\n";

std::string codeList()
{
    std::size_t width = 0;
    for (const auto &code : language::diagnosticCodes())
        width = std::max(width, code.name.size());
    std::string list = "\n代码：\n";
    for (const auto &code : language::diagnosticCodes()) {
        list += "  ";
        list += code.name;
        list.append(width + 2 - code.name.size(), ' ');
        list += severityTitle(code.severity);
        list += "  ";
        list += code.summary;
        if (!code.levelNote.empty())
            list.append("（").append(code.levelNote).append("）");
        list += '\n';
    }
    return list;
}

std::string explanation(const language::DiagnosticCode &code)
{
    std::string text(code.name);
    text += "（";
    text += severityTitle(code.severity);
    text += "）\n";
    text += code.summary;
    text += "\n\n";
    text += codeExplanation(code);
    text += '\n';
    return text;
}

struct CheckOptions
{
    std::optional<std::filesystem::path> catalogue;
    std::string catalogueName;
    ReportFormat format = ReportFormat::Text;
    bool warningsAreErrors = false;
    bool ignoreSettingsFiles = false;
    std::optional<std::string> stdinName;
    std::vector<std::string> scripts;
};

std::optional<ReportFormat> formatNamed(std::string_view name)
{
    if (name == "text")
        return ReportFormat::Text;
    if (name == "json")
        return ReportFormat::Json;
    if (name == "sarif")
        return ReportFormat::Sarif;
    return std::nullopt;
}

// nullopt after a usage error, which has been written to err.
std::optional<CheckOptions> parseOptions(const std::vector<std::string> &arguments,
                                         std::ostream &err)
{
    CheckOptions options;
    const auto refuse = [&](const std::string &problem) {
        err << "quorvane: " << language::escapeForDisplay(problem) << "\n" << usage;
        return std::nullopt;
    };
    // "--name value" or "--name=value".
    std::size_t i = 1;
    const auto value = [&](std::string_view name) -> std::optional<std::string> {
        const std::string &argument = arguments[i];
        if (argument.size() > name.size() && argument.starts_with(name)
            && argument[name.size()] == '=')
            return argument.substr(name.size() + 1);
        if (argument != name || i + 1 == arguments.size())
            return std::nullopt;
        return arguments[++i];
    };
    const auto named = [&](std::string_view name) {
        const std::string &argument = arguments[i];
        return argument == name
            || (argument.starts_with(name) && argument.size() > name.size()
                && argument[name.size()] == '=');
    };
    for (; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        if (named("--catalogue")) {
            const auto file = value("--catalogue");
            if (!file)
                return refuse("--catalogue 后缺少文件名");
            options.catalogueName = *file;
            options.catalogue = pathFromUtf8(*file);
        } else if (named("--format")) {
            const auto name = value("--format");
            if (!name)
                return refuse("--format 后缺少格式");
            const auto format = formatNamed(*name);
            if (!format)
                return refuse("未知格式 " + *name + "（可用 text、json、sarif）");
            options.format = *format;
        } else if (named("--stdin-name")) {
            const auto name = value("--stdin-name");
            if (!name || name->empty())
                return refuse("--stdin-name 后缺少名称");
            options.stdinName = *name;
        } else if (argument == "--werror") {
            options.warningsAreErrors = true;
        } else if (argument == "--no-config") {
            options.ignoreSettingsFiles = true;
        } else if (argument == "--") {
            options.scripts.insert(options.scripts.end(),
                                   arguments.begin() + static_cast<long>(i) + 1, arguments.end());
            break;
        } else if (argument.starts_with("--")) {
            return refuse("未知选项 " + argument);
        } else {
            options.scripts.push_back(argument);
        }
    }
    if (options.scripts.empty())
        return refuse("没有指定要检查的脚本");
    const auto stdinCount = std::count(options.scripts.begin(), options.scripts.end(), "-");
    if (stdinCount > 1)
        return refuse("标准输入 - 只能读取一次");
    if (options.stdinName && stdinCount == 0)
        return refuse("--stdin-name 只用于从标准输入读取的脚本 -");
    return options;
}

std::optional<std::string> readSource(const ScriptSource &source, std::istream &in)
{
    if (source.standardInput)
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return readFileBytes(source.path);
}

CheckedScript checkScript(const language::CommandSet &commands, ScriptSource source,
                          std::string text)
{
    CheckedScript script {std::move(source), std::move(text), {}, {}};
    const auto &folder = script.source.includeFolder;
    const language::IncludeResolver resolver = [&](std::string_view name) {
        language::IncludeFile file;
        if (!folder)
            return file; // unknown: nothing is said about what it may define
        file = readScriptInclude(*folder, name);
        if (file.status == language::IncludeStatus::Read)
            script.includes.emplace(std::string(name), file.text);
        return file;
    };
    script.diagnostics = language::analyseScript(commands, script.text, resolver).diagnostics;
    return script;
}

int runCheck(const CheckOptions &options, const std::filesystem::path &programFolder,
             std::istream &in, std::ostream &out, std::ostream &err)
{
    const std::filesystem::path catalogue =
        options.catalogue.value_or(cataloguePath(programFolder));
    const auto commands = loadCommandSet(catalogue);
    if (!commands) {
        const std::string name =
            options.catalogue ? options.catalogueName : utf8FromPath(catalogue);
        err << "quorvane: " << language::escapeForDisplay(name) << ": 无法读取命令目录："
            << readFailure(catalogue) << "\n";
        return 2;
    }

    ScriptSources sources = collectScripts(options.scripts, options.stdinName);
    int status = 0;
    for (const auto &problem : sources.problems) {
        err << "quorvane: " << language::escapeForDisplay(problem.name) << ": 无法读取："
            << problem.reason << "\n";
        status = 2;
    }
    std::vector<CheckedScript> checked;
    // Each settings file's warnings are said once; each catalogue one names is read once.
    std::map<std::filesystem::path, ScriptSettings> settingsFiles;
    std::map<std::filesystem::path, std::unique_ptr<language::CommandSet>> catalogues;
    for (auto &source : sources.scripts) {
        const language::CommandSet *scriptCommands = &*commands;
        ScriptSettings settings;
        const auto file = options.ignoreSettingsFiles || !source.includeFolder
            ? std::nullopt
            : findScriptSettings(*source.includeFolder);
        if (file) {
            auto found = settingsFiles.find(*file);
            if (found == settingsFiles.end()) {
                found =
                    settingsFiles.emplace(*file, scriptSettingsFor(*source.includeFolder)).first;
                for (const auto &warning : found->second.warnings)
                    err << "quorvane: " << settingsWarningText(found->second, warning) << "\n";
            }
            settings = found->second;
        }
        if (settings.catalogue && !options.catalogue) {
            auto known = catalogues.find(*settings.catalogue);
            if (known == catalogues.end()) {
                auto loaded = loadCommandSet(*settings.catalogue);
                if (!loaded) {
                    err << "quorvane: "
                        << language::escapeForDisplay(utf8FromPath(*settings.catalogue))
                        << ": 无法读取命令目录：" << readFailure(*settings.catalogue) << "（"
                        << language::escapeForDisplay(utf8FromPath(settings.file)) << " 所指）\n";
                    status = 2;
                }
                known =
                    catalogues
                        .emplace(*settings.catalogue,
                                 loaded ? std::make_unique<language::CommandSet>(std::move(*loaded))
                                        : nullptr)
                        .first;
            }
            if (known->second)
                scriptCommands = known->second.get();
        }
        auto bytes = readSource(source, in);
        if (!bytes) {
            SourceProblem problem {source.name, readFailure(source.path)};
            err << "quorvane: " << language::escapeForDisplay(problem.name) << ": 无法读取："
                << problem.reason << "\n";
            sources.problems.push_back(std::move(problem));
            status = 2;
            continue;
        }
        CheckedScript script = checkScript(*scriptCommands, std::move(source),
                                           decodeScript(CodePageBytes(std::move(*bytes))));
        keepReported(script.diagnostics, settings);
        for (const auto &finding : script.diagnostics) {
            // Information never fails a check, not even with warnings taken as errors.
            if ((finding.severity == language::Severity::Error
                 || (options.warningsAreErrors && finding.severity == language::Severity::Warning))
                && status == 0)
                status = 1;
        }
        if (options.format == ReportFormat::Text)
            out << textReport(script);
        else
            checked.push_back(std::move(script));
    }
    if (options.format == ReportFormat::Json) {
        out << jsonReport(checked);
    } else if (options.format == ReportFormat::Sarif) {
        std::error_code error;
        const std::filesystem::path working = std::filesystem::current_path(error);
        out << sarifReport(checked, sources.problems, working);
    }
    out.flush();
    return status;
}

} // namespace

bool isCheckCommandLine(const std::vector<std::string> &arguments)
{
    if (arguments.empty())
        return false;
    const std::string &first = arguments.front();
    return first == "--check" || first == "--explain" || first == "--version" || first == "--help";
}

int runCheckCommand(const std::vector<std::string> &arguments,
                    const std::filesystem::path &programFolder, std::istream &in, std::ostream &out,
                    std::ostream &err)
{
    if (arguments.empty() || arguments.front() == "--help") {
        out << usage << codeList();
        return 0;
    }
    if (arguments.front() == "--version") {
        out << "quorvane " << programVersion() << "\n";
        return 0;
    }
    if (arguments.front() == "--explain") {
        if (arguments.size() != 2) {
            err << "quorvane: --explain 后应有一个代码\n" << usage;
            return 2;
        }
        const auto *code = language::findDiagnosticCode(arguments[1]);
        if (!code) {
            err << "quorvane: 未知的代码“" << language::escapeForDisplay(arguments[1])
                << "”：quorvane --help 列出全部代码\n";
            return 2;
        }
        out << explanation(*code);
        return 0;
    }
    const auto options = parseOptions(arguments, err);
    if (!options)
        return 2;
    return runCheck(*options, programFolder, in, out, err);
}

} // namespace quorvane
