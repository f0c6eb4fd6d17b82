/*
 * Turns the argument list into a CommandLine in two passes driven by tables. takeModeAndLanguage
 * goes over the arguments first, because whether an option is allowed, and whether a single dash
 * starts a Qt option or a file name, depends on a mode that may be named later. parseCommandLine
 * then walks them again, hands options to takeOption and gathers the rest for takeOperands, which
 * judges them by mode. A problem is kept as a callable in line.problem, so that its text is made
 * when it is asked for.
 */
#include "command_line.h"

#include "script_sources.h"
#include "translation/translation.h"

#include <algorithm>
#include <array>

namespace quorvane {
namespace {

// One bit for each mode, taken from its enumerator's value, so that an OptionRule can allow
// several modes in one number. A mode added to ProgramMode needs its bit here and in anyMode, or
// --lang would be refused in it.
constexpr unsigned windowMode = 1u << static_cast<unsigned>(ProgramMode::Window);
constexpr unsigned checkMode = 1u << static_cast<unsigned>(ProgramMode::Check);
constexpr unsigned explainMode = 1u << static_cast<unsigned>(ProgramMode::Explain);
constexpr unsigned serverMode = 1u << static_cast<unsigned>(ProgramMode::Server);
constexpr unsigned versionMode = 1u << static_cast<unsigned>(ProgramMode::Version);
constexpr unsigned helpMode = 1u << static_cast<unsigned>(ProgramMode::Help);
constexpr unsigned anyMode =
    windowMode | checkMode | explainMode | serverMode | versionMode | helpMode;

struct ModeFlag
{
    std::string_view name;
    ProgramMode mode;
};

// The order here is the order in which modeNames lists modes. The array's count must match the
// rows: too large a one adds a row with an empty name, which an empty argument would match.
constexpr std::array<ModeFlag, 6> modeFlags = {{
    {"--check", ProgramMode::Check},
    {"--explain", ProgramMode::Explain},
    {"--lsp", ProgramMode::Server},
    {"--version", ProgramMode::Version},
    {"--help", ProgramMode::Help},
    {"-h", ProgramMode::Help},
}};

struct OptionRule
{
    std::string_view name;
    // Read by both passes, which must agree on whether the next argument belongs to the option.
    bool takesValue;
    // The bits of the modes that accept the option; takeOption refuses it in others.
    unsigned modes;
    std::string_view valueName; // for the message when the value is missing
};

constexpr std::array<OptionRule, 9> optionRules = {{
    {"--catalogue", true, checkMode, translatable("文件名")},
    {"--format", true, checkMode, translatable("格式")},
    {"--severity", true, checkMode, translatable("级别")},
    {"--stdin-name", true, checkMode, translatable("名称")},
    {"--werror", false, checkMode, {}},
    {"--fix", false, checkMode, {}},
    {"--no-config", false, checkMode | serverMode, {}},
    {"--stdio", false, serverMode, {}},
    {"--lang", true, anyMode, translatable("语言")},
}};

// Qt's own options, which the window passes on to Qt, and whether each takes the next
// argument as its value.
struct QtOption
{
    std::string_view name;
    bool takesValue;
};

// Names carry a single dash, as parseCommandLine looks here just for arguments that do not begin
// with two.
constexpr std::array<QtOption, 24> qtOptions = {{
    {"-platform", true},
    {"-platformpluginpath", true},
    {"-platformtheme", true},
    {"-plugin", true},
    {"-qwindowgeometry", true},
    {"-qwindowicon", true},
    {"-qwindowtitle", true},
    {"-session", true},
    {"-style", true},
    {"-stylesheet", true},
    {"-display", true},
    {"-geometry", true},
    {"-title", true},
    {"-name", true},
    {"-icon", true},
    {"-visual", true},
    {"-ncols", true},
    {"-reverse", false},
    {"-widgetcount", false},
    {"-nograb", false},
    {"-dograb", false},
    {"-sync", false},
    {"-testability", false},
    {"-cmap", false},
}};

const QtOption *qtOption(std::string_view argument)
{
    // "-style=fusion" and "-qmljsdebugger=port:1234" carry their value themselves.
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    if (equals != std::string_view::npos) {
        // Static, because a pointer to it is returned; takesValue is false so that the caller does
        // not take the next argument as well. "-platform=x" gives nullptr in this form and is
        // refused as unknown.
        static constexpr QtOption withValue = {"", false};
        return name == "-style" || name == "-stylesheet" || name == "-qmljsdebugger" ? &withValue
                                                                                     : nullptr;
    }
    const auto found = std::find_if(qtOptions.begin(), qtOptions.end(),
                                    [&](const QtOption &option) { return option.name == name; });
    return found == qtOptions.end() ? nullptr : &*found;
}

// Compares the whole argument, so "--check=x" names no mode and is later refused as an unknown
// option.
const ModeFlag *modeFlag(std::string_view argument)
{
    const auto found = std::find_if(modeFlags.begin(), modeFlags.end(),
                                    [&](const ModeFlag &flag) { return flag.name == argument; });
    return found == modeFlags.end() ? nullptr : &*found;
}

// The rule of "--name" or "--name=value".
const OptionRule *optionRule(std::string_view argument)
{
    // With no '=' find returns npos and the whole argument is the name; "--format=json" is cut to
    // "--format".
    const std::string_view name = argument.substr(0, argument.find('='));
    const auto found = std::find_if(optionRules.begin(), optionRules.end(),
                                    [&](const OptionRule &rule) { return rule.name == name; });
    return found == optionRules.end() ? nullptr : &*found;
}

// -h is left out as a second name of --help, and the window has no flag to show. checkMode |
// serverMode gives --check and --lsp with the separator between them.
std::string modeNames(unsigned modes)
{
    std::string names;
    for (const auto &flag : modeFlags) {
        if ((modes & (1u << static_cast<unsigned>(flag.mode))) && flag.name != "-h")
            names += (names.empty() ? "" : translated("、")) + std::string(flag.name);
    }
    return names;
}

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

// The language --lang names; nullopt for any other value.
std::optional<Language> languageNamed(std::string_view code)
{
    // Asks for the exact code, so a value that fromCode might match more loosely still counts as
    // unknown.
    const auto language = Language::fromCode(code);
    return language && language->code() == code ? language : std::nullopt;
}

// The mode and the language the arguments name, read first so that a problem anywhere is told
// in that language; values of options are passed over, so that a file called "--lsp" after
// --catalogue stays a file. False with line.problem set when two modes are named.
bool takeModeAndLanguage(const std::vector<std::string> &arguments, CommandLine &line)
{
    std::optional<ProgramMode> mode;
    std::string modeArgument;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        if (argument == "--")
            break;
        if (const ModeFlag *flag = modeFlag(argument)) {
            // Two flags of one mode, such as --help and -h, do not clash. After a clash the loop
            // goes on with the first problem kept, so that a --lang further along still sets the
            // language of the message.
            if (mode && *mode != flag->mode && !line.problem) {
                line.problem = [first = modeArgument, second = argument] {
                    return translated("{0} 和 {1} 不能同时使用", {first, second});
                };
            }
            mode = flag->mode;
            modeArgument = argument;
        } else if (const OptionRule *rule = optionRule(argument)) {
            // Steps over a separate value just as takeOption does later; if the two differed, a
            // value could be taken for a mode. When the option is the last argument, value stays
            // empty and ++i ends the loop.
            const std::size_t equals = argument.find('=');
            std::string_view value;
            if (equals != std::string::npos)
                value = std::string_view(argument).substr(equals + 1);
            else if (rule->takesValue && ++i < arguments.size())
                value = arguments[i];
            // An unknown language is told when the option is taken.
            const auto language = rule->name == "--lang" ? languageNamed(value) : std::nullopt;
            // An invalid value leaves an earlier language in place; of several valid ones the last
            // holds.
            if (language)
                line.language = language;
        }
    }
    if (line.problem)
        return false;
    // Settled before options are taken, as takeOption and the Qt branch of parseCommandLine test
    // it.
    line.mode = mode.value_or(ProgramMode::Window);
    return true;
}

// Takes the option at arguments[i] into line; false with line.problem set when it is wrong.
bool takeOption(const OptionRule &rule, const std::vector<std::string> &arguments, std::size_t &i,
                CommandLine &line)
{
    const std::string &argument = arguments[i];
    // --format together with --lsp fails here, as checkMode and the server's bit have nothing in
    // common.
    if (!(rule.modes & (1u << static_cast<unsigned>(line.mode)))) {
        // Capturing rule by reference holds after this call because it is a row of the constant
        // table; value, a local, is copied into the messages below.
        line.problem = [&rule] {
            return translated("选项 {0} 只用于 {1}", {rule.name, modeNames(rule.modes)});
        };
        return false;
    }
    std::string value;
    const std::size_t equals = argument.find('=');
    if (!rule.takesValue) {
        if (equals != std::string::npos) {
            line.problem = [&rule] { return translated("选项 {0} 不带值", {rule.name}); };
            return false;
        }
    } else if (equals != std::string::npos) {
        value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
        // i is the caller's index, so moving it keeps the value from being read again as an
        // argument. Whatever follows is taken, even with a leading dash.
        value = arguments[++i];
    }
    // Covers both "--format=" and a "--format" that ends the line.
    if (rule.takesValue && value.empty()) {
        line.problem = [&rule] {
            return translated("{0} 后缺少{1}",
                              {rule.name, translationOf(textLanguage(), rule.valueName)});
        };
        return false;
    }
    // A repeated option overrides the earlier one: --format=json --format=text leaves text.
    CheckOptions &check = line.check;
    if (rule.name == "--catalogue") {
        // The name as typed is kept for runCheck's message when the catalogue cannot be read.
        check.catalogueName = value;
        check.catalogue = pathFromUtf8(value);
    } else if (rule.name == "--format") {
        const auto format = formatNamed(value);
        if (!format) {
            line.problem = [value] {
                return translated("未知格式 {0}（可用 text、json、sarif）", {value});
            };
            return false;
        }
        check.format = *format;
    } else if (rule.name == "--severity") {
        if (value == "error") {
            check.lowestSeverity = language::Severity::Error;
        } else if (value == "warning") {
            check.lowestSeverity = language::Severity::Warning;
        } else if (value == "info") {
            check.lowestSeverity = language::Severity::Info;
        } else {
            line.problem = [value] {
                return translated("未知级别 {0}（可用 error、warning、info）", {value});
            };
            return false;
        }
    } else if (rule.name == "--stdin-name") {
        check.stdinName = value;
    } else if (rule.name == "--werror") {
        check.warningsAreErrors = true;
    } else if (rule.name == "--fix") {
        check.fix = true;
    } else if (rule.name == "--no-config") {
        line.ignoreSettingsFiles = true;
    } else if (rule.name == "--lang") {
        // Its language was taken with the mode.
        if (!languageNamed(value)) {
            line.problem = [value] {
                std::string codes;
                for (const Language language : Language::all())
                    codes += (codes.empty() ? "" : translated("、")) + std::string(language.code());
                return translated("未知语言 {0}（可用 {1}）", {value, codes});
            };
            return false;
        }
    }
    // --stdio: clients started through a stdio transport say so; it is the only one.
    return true;
}

// What the mode makes of the arguments that are no options.
void takeOperands(std::vector<std::string> operands, CommandLine &line)
{
    switch (line.mode) {
    case ProgramMode::Check: {
        CheckOptions &check = line.check;
        check.scripts = std::move(operands);
        // Standard input can be read through just once, so one "-" is the limit, and --stdin-name
        // needs that "-" to have something to name.
        const auto stdinCount = std::count(check.scripts.begin(), check.scripts.end(), "-");
        if (check.scripts.empty())
            line.problem = [] { return translated("没有指定要检查的脚本"); };
        else if (stdinCount > 1)
            line.problem = [] { return translated("标准输入 - 只能读取一次"); };
        else if (check.stdinName && stdinCount == 0)
            line.problem = [] { return translated("--stdin-name 只用于从标准输入读取的脚本 -"); };
        return;
    }
    case ProgramMode::Explain:
        if (operands.size() != 1)
            line.problem = [] { return translated("--explain 后应有一个代码"); };
        else
            line.code = std::move(operands.front());
        return;
    case ProgramMode::Window:
        // The first extra operand is copied into the message, as operands ends with this call.
        if (operands.size() > 1)
            line.problem = [extra = operands[1]] {
                return translated("只能打开一个脚本：{0}", {extra});
            };
        else if (!operands.empty())
            line.script = std::move(operands.front());
        return;
    case ProgramMode::Server:
    case ProgramMode::Version:
    case ProgramMode::Help:
        if (!operands.empty())
            line.problem = [extra = operands.front()] {
                return translated("多余的参数 {0}", {extra});
            };
        return;
    }
}

} // namespace

// Kept by hand beside the tables above: a new option or mode needs its line here too.
std::string usageText()
{
    // A text for each paragraph, so that a translation lines up its own columns.
    return translated("用法：quorvane [--lang=zh|en] [脚本]\n"
                      "      quorvane --check [选项] 脚本或文件夹...\n"
                      "      quorvane --explain 代码 [--lang=zh|en]\n"
                      "      quorvane --lsp [--stdio] [--no-config] [--lang=zh|en]\n"
                      "      quorvane --version\n"
                      "      quorvane --help\n")
        + "\n"
        + translated(
               "  脚本                  打开窗口并载入这个脚本，如同“打开文件”\n"
               "  --check               检查脚本文件（代码页 936），不打开窗口；文件夹中的 *.txt "
               "和\n"
               "                        *.osc 文件逐个检查（不跟随链接）；- "
               "从标准输入读取一个脚本\n"
               "  --catalogue 文件      使用指定的命令目录，默认为程序所在文件夹中的 Chinese.lst\n"
               "  --format=格式         text（默认，每个发现一行：文件:行:列: 级别: 说明 "
               "[代码]，级别为\n"
               "                        error、warning 或 info）、json 或 sarif（SARIF 2.1.0）\n"
               "  --werror              警告也算作错误（影响退出状态）\n"
               "  --severity=级别       只报告这个级别及以上的发现：error、warning 或 "
               "info（默认全部）\n"
               "  --fix                 把报告的发现中确定的修正写回脚本文件（#inc "
               "文件不改），再报告其余的；\n"
               "                        对 - 把修正后的脚本写到标准输出，报告写到标准错误\n"
               "  --no-config           不读取设置文件\n"
               "  --stdin-name 名称     标准输入的脚本在输出中的名称，其 #inc "
               "文件在该名称所在的文件夹中查找\n"
               "  --lang=语言           界面语言：zh 或 en；不给时按环境的语言（窗口为 zh）\n"
               "  --explain 代码        说明一种发现：原因、错误的写法和正确的写法\n"
               "  --lsp                 作为语言服务器（Language Server "
               "Protocol）在标准输入和输出上\n"
               "                        为编辑器检查、补全和导航脚本，不打开窗口\n"
               "  --version             显示版本\n"
               "  --help, -h            显示本说明\n")
        + "\n"
        + translated("脚本中的注释行\n"
                     "  // quorvane-disable-next-line 代码[, 代码…]   不报告下一行的这些发现\n"
                     "  // quorvane-disable 代码[, 代码…]             不报告整个文件的这些发现\n")
        + "\n"
        + translated("退出状态：0 没有错误；1 发现错误；2 "
                     "文件或命令目录无法读取、报告无法写出、代码未知，\n"
                     "或用法不对。不带参数时启动程序窗口。\n");
}

// Callers must look at line.problem first: after a problem, the other fields hold just what had
// been taken up to then.
CommandLine parseCommandLine(const std::vector<std::string> &arguments)
{
    CommandLine line;
    if (!takeModeAndLanguage(arguments, line))
        return line;
    std::vector<std::string> operands;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        if (argument == "--") {
            // What follows "--" is an operand whatever it looks like, so a script may be called
            // "--fix".
            operands.insert(operands.end(), arguments.begin() + static_cast<long>(i) + 1,
                            arguments.end());
            break;
        }
        // Modes were taken in the first pass. This test must come before the one for two dashes,
        // where a mode flag would be refused as an unknown option.
        if (modeFlag(argument))
            continue;
        if (argument.starts_with("--")) {
            const OptionRule *rule = optionRule(argument);
            if (!rule) {
                line.problem = [argument] { return translated("未知选项 {0}", {argument}); };
                return line;
            }
            if (!takeOption(*rule, arguments, i, line))
                return line;
            continue;
        }
        // A single dash is a file name to the checker ("-" standard input, "-a.txt" a file);
        // to the window it is one of Qt's options.
        if (line.mode == ProgramMode::Window && argument.size() > 1 && argument[0] == '-') {
            const QtOption *option = qtOption(argument);
            if (!option) {
                line.problem = [argument] { return translated("未知选项 {0}", {argument}); };
                return line;
            }
            line.qtArguments.push_back(argument);
            if (option->takesValue) {
                if (i + 1 == arguments.size()) {
                    line.problem = [argument] { return translated("{0} 后缺少值", {argument}); };
                    return line;
                }
                // The value is the next argument whatever it looks like; name and value are passed
                // on as two entries.
                line.qtArguments.push_back(arguments[++i]);
            }
            continue;
        }
        operands.push_back(argument);
    }
    // Comes last, since the check of --stdin-name against "-" needs both the options and the full
    // list of operands.
    takeOperands(std::move(operands), line);
    return line;
}

} // namespace quorvane
