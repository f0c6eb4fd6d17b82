#include "analyzer.h"

#include "columns.h"
#include "display_text.h"
#include "language_rules.h"
#include "line_reader.h"
#include "nearest_name.h"
#include "suppressions.h"
#include "symbol_collector.h"
#include "typographic_quotes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <deque>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace quorvane::language {
namespace {

// Nested #inc files deeper than this are not followed; their labels count as unknown.
constexpr int maxIncludeDepth = 8;

// U+FEFF as UTF-8. The engine does not skip it.
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// A UTF-16 file read as code page 936: its mark FF FE starts with U+F8F5 (how the byte FF
// reads), FE FF reads as U+28FE (a lone lead byte FE) and U+F8F5; without a mark, a NUL byte
// stands beside each ASCII character.
std::optional<std::string_view> utf16Form(std::string_view text)
{
    const auto ascii = [](char c) { return c != '\0' && static_cast<unsigned char>(c) < 0x80; };
    if (text.starts_with("\xEF\xA3\xB5") || (text.size() >= 2 && ascii(text[0]) && text[1] == '\0'))
        return "UTF-16 LE";
    if (text.starts_with("\xE2\xA3\xBE\xEF\xA3\xB5")
        || (text.size() >= 2 && text[0] == '\0' && ascii(text[1])))
        return "UTF-16 BE";
    return std::nullopt;
}

constexpr std::string_view utf16Effect =
    "引擎按代码页 936 逐个字节读取，每个 ASCII 字符旁都有一个 NUL 字节，没有一行是它认得的；";

// The spans of a line read without its first bytes, as offsets into the whole line.
void shiftSpans(ReadLine &read, std::size_t by)
{
    const auto shift = [by](Span &span) {
        span.begin += by;
        span.end += by;
    };
    shift(read.code);
    shift(read.word);
    shift(read.operands);
    shift(read.directiveMarker);
    shift(read.includeName);
    for (Span &marker : read.markers)
        shift(marker);
    if (read.commentBegin != std::string_view::npos)
        read.commentBegin += by;
}

struct Line
{
    std::string_view text;
    ReadLine read;
    bool assembler = false; // between EXEC and ENDE: assembler text, not commands
};

std::string upper(std::string_view text)
{
    std::string result(text);
    for (char &c : result)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

// A known command's word as messages name it. The catalogue may hold any name.
std::string shownName(std::string_view word)
{
    std::string name = upper(word);
    const bool plain =
        std::all_of(name.begin(), name.end(), [](char c) { return c > ' ' && c < 0x7F; });
    return plain ? name : escapeForDisplay(name);
}

// Script text in a message, escaped so that it cannot act on a terminal.
std::string quoted(std::string_view text)
{
    return "“" + escapeForDisplay(text) + "”";
}

// Where collect() reads: the script itself, or an #inc file that a line of the script pulls
// in, directly or through other #inc files.
struct Source
{
    std::string_view file; // the #inc name as written; empty for the script
    int includeLine = -1; // the script's #inc line that pulls the file in; -1 for the script
    int depth = 0;
    bool isScript() const { return includeLine < 0; }
};

// The first line of a file that starts with a byte-order mark.
struct MarkedFile
{
    Source source;
    std::string_view line;
    ReadLine read;
};

// A name as it stands on a line of the script or of an #inc file.
struct Place
{
    std::string_view file; // as in Source
    std::string_view text; // the whole line
    int line = 0;
    Span span;
    int includeLine = -1;
};

SourceRange rangeOf(const Place &place)
{
    ColumnCounter columns(place.text);
    const auto start = static_cast<int>(columns.columnOf(place.span.begin));
    const auto end = static_cast<int>(columns.columnOf(place.span.end));
    return {std::string(place.file), place.line, start, end};
}

// The first character of an #inc file.
RelatedPlace startOf(std::string_view file, std::string message)
{
    RelatedPlace place;
    place.range.file = file;
    place.range.endColumn = 1;
    place.message = std::move(message);
    return place;
}

// "第 3 行", or "“lib.txt”第 3 行" for a line of an #inc file.
std::string lineText(const Place &place)
{
    std::string text = "第 " + std::to_string(place.line + 1) + " 行";
    return place.includeLine < 0 ? text : quoted(place.file) + text;
}

std::string_view view(std::string_view line, Span span)
{
    return line.substr(span.begin, span.size());
}

// How far a suggested replacement may be from what was written; it must also be nearer than
// any other. Two edits in a short word leave too little of it to be sure.
int suggestionDistance(std::string_view written)
{
    return written.size() <= 4 ? 1 : 2;
}

// A command name as the writer would have written it: in lower case, capitalised or in upper
// case, as the written word is.
std::string inWritersCase(std::string_view lowerName, std::string_view written)
{
    const auto isUpper = [](char c) { return c >= 'A' && c <= 'Z'; };
    const auto isLower = [](char c) { return c >= 'a' && c <= 'z'; };
    if (std::none_of(written.begin(), written.end(), isUpper))
        return std::string(lowerName);
    std::string name(lowerName);
    if (isUpper(written.front()) && std::none_of(written.begin() + 1, written.end(), isUpper)
        && std::any_of(written.begin() + 1, written.end(), isLower)) {
        name.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(name.front())));
        return name;
    }
    return upper(name);
}

// The only edit a finding's fix makes: its whole span replaced.
void addFix(Diagnostic &finding, std::string newText, std::string title,
            Applicability applicability)
{
    const LineRange &range = finding.range;
    finding.fixes.push_back(
        {std::move(title),
         {{{{}, range.line, range.startColumn, range.endColumn}, std::move(newText)}},
         applicability});
}

// A name as it can stand as a jump target: nothing evaluated, quoted or built.
bool isPlainName(std::string_view text)
{
    return !text.empty() && std::none_of(text.begin(), text.end(), [](char c) {
        return isOperatorChar(c) || c == '"' || c == '[' || c == ']' || c == '{' || c == '}'
            || c == '#' || c == ',' || c == ' ' || c == '\t';
    });
}

std::size_t countQuotes(std::string_view text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '"'));
}

bool isQuotedWhole(std::string_view text)
{
    return text.size() >= 2 && text.front() == '"' && text.back() == '"';
}

// Whether a comma outside quotes would have split the text.
bool hasBareComma(std::string_view text)
{
    bool inString = false;
    for (const char c : text) {
        if (c == '"')
            inString = !inString;
        else if (c == ',' && !inString)
            return true;
    }
    return false;
}

std::string countText(OperandCountMask mask)
{
    std::string text;
    for (int n = 0; n < 16; ++n) {
        if (mask & countBit(n)) {
            if (!text.empty())
                text += "、";
            text += std::to_string(n);
        }
    }
    return text;
}

// Names, numbers, strings, byte strings and [ ] joined by operators: what the engine's
// evaluator takes. Anything else (assembler syntax such as "DWORD PTR DS:[eax]") fails for
// reasons of its own, so nothing more is said about its parts.
bool isExpression(std::string_view text)
{
    bool afterTerm = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '#') {
            const std::size_t close = text.find(c, i + 1);
            if (close == std::string_view::npos)
                return false;
            i = close;
            afterTerm = true;
        } else if (c == ' ' || c == '\t') {
            continue;
        } else if (isOperatorChar(c) || c == '[' || c == ']') {
            afterTerm = c == ']';
        } else if (c == '!' || isNameByte(c)) {
            if (afterTerm && (text[i - 1] == ' ' || text[i - 1] == '\t'))
                return false; // two names side by side
            i = std::max(i + 1, nameEnd(text, i)) - 1;
            afterTerm = true;
        } else {
            return false;
        }
    }
    return true;
}

class Analyzer
{
public:
    Analyzer(const CommandSet &commands, const IncludeResolver &includes)
        : m_commands(commands)
        , m_includes(includes)
        , m_symbols(commands)
    { }

    ScriptAnalysis run(std::string_view text)
    {
        // Read byte by byte, no line of such a file is anything the engine knows.
        if (const auto form = utf16Form(text)) {
            m_result.diagnostics.push_back({{0, 0, 1},
                                            Severity::Error,
                                            "文件是 " + std::string(*form) + " 编码："
                                                + std::string(utf16Effect)
                                                + "请把它存为代码页 936（GBK）",
                                            codes::utf16File,
                                            {},
                                            {}});
            return std::move(m_result);
        }
        collect(text, Source {});
        m_result.symbols = m_symbols.finish();
        checkLines();
        checkIfBlocks();
        std::stable_sort(m_result.diagnostics.begin(), m_result.diagnostics.end(),
                         [](const Diagnostic &a, const Diagnostic &b) {
                             return a.range.line != b.range.line
                                 ? a.range.line < b.range.line
                                 : a.range.startColumn < b.range.startColumn;
                         });
        m_result.diagnostics = applySuppressions(text, std::move(m_result.diagnostics));
        return std::move(m_result);
    }

private:
    void collect(std::string_view text, const Source &source)
    {
        const bool main = source.isScript();
        const std::string_view file = source.file;
        LineState state = LineState::Normal;
        bool assembler = false;
        if (main)
            m_lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'))
                            + 1);
        std::vector<Span> operands;
        forEachLine(text, [&](std::string_view line, std::size_t index) {
            // The rest of a line that starts with a byte-order mark is read as if it had none;
            // the mark itself is reported once.
            const std::size_t mark =
                index == 0 && line.starts_with(byteOrderMark) ? byteOrderMark.size() : 0;
            ReadLine read = readLine(line.substr(mark), state);
            if (mark) {
                shiftSpans(read, mark);
                m_markedFiles.push_back({source, line, read});
            }
            state = read.endState;
            bool inAssembler = false;
            switch (read.kind) {
            case LineKind::Label:
                addLabel(
                    {source.file, line, static_cast<int>(index), read.word, source.includeLine});
                m_symbols.addLabel(file, static_cast<int>(index), line, read.word, false);
                break;
            case LineKind::Comment:
            case LineKind::Unclear:
                if (read.flags & LabelInBlock) {
                    m_maybeLabels.insert(view(line, read.word));
                    m_symbols.addLabel(file, static_cast<int>(index), line, read.word, true);
                }
                break;
            case LineKind::Directive:
                if (read.directive == Directive::Include && !(read.flags & BadInclude))
                    include(view(line, read.includeName), source, static_cast<int>(index));
                break;
            case LineKind::Command: {
                const std::string word = toLowerAscii(view(line, read.word));
                if (word == "exec") {
                    assembler = true;
                } else if (word == "ende") {
                    assembler = false;
                } else if (assembler) {
                    inAssembler = true;
                    m_symbols.addAssembler(file, static_cast<int>(index), line, read);
                } else {
                    const bool defines =
                        declare(line, read, word, operands, main, static_cast<int>(index));
                    m_symbols.addCommand(file, static_cast<int>(index), line, read, word, defines);
                }
                break;
            }
            case LineKind::Blank:
                break;
            }
            if (main)
                m_lines.push_back({line, read, inAssembler});
        });
    }

    void addLabel(const Place &place)
    {
        const std::string_view name = view(place.text, place.span);
        const auto [found, added] = m_labels.try_emplace(name, place);
        if (added)
            m_result.labels.emplace_back(name);
        else
            m_duplicateLabels.push_back({place, found->second});
    }

    // Whether the line declares its first operand (VAR) or creates it for the first time.
    bool declare(std::string_view line, const ReadLine &read, const std::string &word,
                 std::vector<Span> &operands, bool main, int index)
    {
        if (word != "var" && word != "mov" && word != "pop" && word != "tick")
            return false;
        const CommandSet::Command *command = m_commands.find(word);
        splitOperands(line, read.operands, command && !command->splitsAtCommas(), operands);
        if (operands.empty() || operands.front().empty())
            return false;
        const std::string_view name = view(line, operands.front());
        if (word == "mov" || word == "pop") {
            // MOV and POP create names from "A" up in ASCII; registers are written instead.
            const auto first = static_cast<unsigned char>(name.front());
            if (first < 'A' || first == '[')
                return false;
            if (isRegisterInAnyCase(name)) {
                static constexpr std::string_view segments[] = {"es", "cs", "ss", "ds", "fs", "gs"};
                if (std::find(std::begin(segments), std::end(segments), name) == std::end(segments))
                    return false;
            }
        }
        if (m_variables.insert(name).second) {
            m_result.variables.emplace_back(name);
            if (main && isHexDigits(name))
                m_hexNamedVariables.push_back({index, operands.front()});
            return true;
        }
        return word == "var";
    }

    void include(std::string_view name, const Source &from, int line)
    {
        const bool main = from.isScript();
        const int depth = from.depth;
        IncludeFile file;
        if (m_includes && depth < maxIncludeDepth && m_included.size() < 256
            && m_included.insert(std::string(name)).second)
            file = m_includes(name);
        else if (depth < maxIncludeDepth && m_included.contains(std::string(name)))
            file.status = IncludeStatus::Read; // already taken in
        if (file.status != IncludeStatus::Read)
            m_includesUnknown = true;
        if (main)
            m_includeStatus.push_back(file.status);
        const auto form = file.status == IncludeStatus::Read ? utf16Form(file.text) : std::nullopt;
        if (form) {
            // What the engine takes from it is not known here.
            m_includesUnknown = true;
            m_utf16Includes.push_back({{name, main ? line : from.includeLine, depth + 1}, *form});
        } else if (file.status == IncludeStatus::Read && !file.text.empty()) {
            m_includeTexts.push_back(std::move(file.text));
            const std::string_view text = m_includeTexts.back();
            collect(text, {name, main ? line : from.includeLine, depth + 1});
        }
    }

    Diagnostic &report(int line, Span span, Severity severity, std::string_view code,
                       std::string message)
    {
        const std::string_view text = m_lines[static_cast<std::size_t>(line)].text;
        const int start = column(line, text, span.begin);
        const int end = column(line, text, span.end);
        return m_result.diagnostics.emplace_back(Diagnostic {
            {line, start, std::max(end, start + 1)}, severity, std::move(message), code, {}, {}});
    }

    // Columns of one line are mostly asked for left to right: one counter per line goes on
    // from the last one asked.
    int column(int line, std::string_view text, std::size_t byte)
    {
        if (line != m_columnLine) {
            m_columnLine = line;
            m_columns = ColumnCounter(text);
        }
        return static_cast<int>(m_columns.columnOf(byte));
    }

    bool isDeclared(std::string_view name) const
    {
        return m_variables.contains(name) || isReservedVariable(name);
    }

    // An #inc file whose text is not known may declare any name.
    bool mayBeVariable(std::string_view name) const
    {
        return m_includesUnknown || isDeclared(name);
    }

    void checkLines()
    {
        std::size_t includeIndex = 0;
        std::vector<Span> operands;
        for (std::size_t i = 0; i < m_lines.size(); ++i) {
            const Line &line = m_lines[i];
            const int n = static_cast<int>(i);
            checkFlags(n, line);
            if (line.read.kind == LineKind::Directive
                && line.read.directive == Directive::Include) {
                if (line.read.flags & BadInclude) {
                    report(n, line.read.marker(BadInclude), Severity::Error, codes::badInclude,
                           "#inc 后没有用双引号括起的文件名：载入时引擎提示“Bad #inc "
                           "directive!”并删去此行");
                } else if (includeIndex < m_includeStatus.size()) {
                    if (m_includeStatus[includeIndex] == IncludeStatus::Missing)
                        report(n, line.read.includeName, Severity::Warning, codes::missingInclude,
                               "找不到包含文件" + quoted(view(line.text, line.read.includeName))
                                   + "：引擎不包含任何内容");
                    ++includeIndex;
                }
            }
            if (line.read.kind == LineKind::Command && !line.assembler)
                checkCommand(n, line, operands);
        }
        for (const auto &[later, first] : m_duplicateLabels)
            reportDuplicateLabel(later, first);
        for (const MarkedFile &file : m_markedFiles)
            reportByteOrderMark(file);
        for (const auto &[source, form] : m_utf16Includes) {
            const Line &include = m_lines[static_cast<std::size_t>(source.includeLine)];
            report(source.includeLine, include.read.includeName, Severity::Error, codes::utf16File,
                   "包含文件" + quoted(source.file) + "是 " + std::string(form) + " 编码："
                       + std::string(utf16Effect) + "请把它存为代码页 936（GBK）")
                .related.push_back(startOf(source.file, "文件的开头"));
        }
        // Such a name hides the constant written the same way, and a computed operand, which
        // the engine hands on as bare lower-case hex, may come out as the name.
        for (const auto &[line, span] : m_hexNamedVariables) {
            const std::string_view name = view(m_lines[static_cast<std::size_t>(line)].text, span);
            report(line, span, Severity::Warning, codes::hexLikeVariable,
                   "变量名" + quoted(name) + "也是十六进制数：引擎先查变量，写成 "
                       + std::string(name) + " 的常数和算得 " + toLowerAscii(name)
                       + " 的算式都读到这个变量");
        }
    }

    // What the mark does depends on the line it stands on: a directive line is dropped with
    // it, a label takes it into its name, any other line becomes an unknown command.
    void reportByteOrderMark(const MarkedFile &file)
    {
        if (file.read.kind == LineKind::Directive)
            return;
        const bool script = file.source.isScript();
        std::string effect = "：引擎不跳过它，" + std::string(script ? "" : "该文件");
        if (file.read.kind == LineKind::Label)
            effect += "第 1 行的标签名带上了这个标记，跳到"
                + quoted(view(file.line, file.read.word)) + "时引擎报错";
        else
            effect += "第 1 行成了未知命令，执行到它时引擎报错“No such command”";
        const std::string mark = "以 UTF-8 字节顺序标记（U+FEFF）开头";
        if (script) {
            addFix(report(0, {0, byteOrderMark.size()}, Severity::Error, codes::utf8Bom,
                          "文件" + mark + effect),
                   "", "删去字节顺序标记", Applicability::Certain);
            return;
        }
        const Line &include = m_lines[static_cast<std::size_t>(file.source.includeLine)];
        report(file.source.includeLine, include.read.includeName, Severity::Error, codes::utf8Bom,
               "包含文件" + quoted(file.source.file) + mark + effect)
            .related.push_back(startOf(file.source.file, "字节顺序标记"));
    }

    // A later definition in an #inc file is reported on the script's #inc line that pulls it
    // in: a finding stands in the script.
    void reportDuplicateLabel(const Place &later, const Place &first)
    {
        const std::string name = quoted(view(later.text, later.span));
        const std::string effective = "：只有" + lineText(first) + "的定义有效";
        if (later.includeLine < 0) {
            report(later.line, later.span, Severity::Warning, codes::duplicateLabel,
                   "标签" + name + "重复定义" + effective)
                .related.push_back({rangeOf(first), "有效的定义"});
            return;
        }
        const Line &include = m_lines[static_cast<std::size_t>(later.includeLine)];
        Diagnostic &finding = report(
            later.includeLine, include.read.includeName, Severity::Warning, codes::duplicateLabel,
            "包含文件" + quoted(later.file) + "中的标签" + name + "重复定义" + effective);
        finding.related.push_back({rangeOf(later), "重复的定义"});
        finding.related.push_back({rangeOf(first), "有效的定义"});
    }

    void checkFlags(int n, const Line &line)
    {
        const ReadLine &read = line.read;
        const auto flags = read.flags;
        if (flags & ClosesBlockEarly) {
            report(
                n, read.marker(ClosesBlockEarly), Severity::Warning, codes::blockClosedEarly,
                "只有一个字符的行被当作注释，并结束了未关闭的 /* */ 块注释：其后各行作为命令执行");
        } else if ((flags & OneCharacterLine)
                   && std::isalnum(static_cast<unsigned char>(
                       line.text[read.marker(OneCharacterLine).begin]))) {
            report(n, read.marker(OneCharacterLine), Severity::Warning, codes::oneCharacterLine,
                   "只有一个字符的行被当作注释，不会执行");
        }
        if (flags & CodeEndsInBlockClose)
            report(n, read.marker(CodeEndsInBlockClose), Severity::Warning, codes::endsInBlockClose,
                   "以 */ 结尾的行整行是注释：这一行不会执行");
        if (flags & CommentKeptByBlock) {
            report(n, read.marker(CommentKeptByBlock), Severity::Warning, codes::commentKeptByBlock,
                   "含 /* 的行不去掉 // 或 ; 注释：它们留在命令中；/* 之后的各行直到 */ 都被跳过");
        } else if (flags & BlockOpenedInComment) {
            report(n, read.marker(BlockOpenedInComment), Severity::Warning,
                   codes::blockOpenedInComment,
                   "注释中的 /* 开启了块注释：以下各行直到 */ 都被跳过");
        }
        if (flags & BlockOpenedInString)
            report(n, read.marker(BlockOpenedInString), Severity::Warning,
                   codes::blockOpenedInString,
                   "引号挡不住 /*：此行从 /* 起被删去，并开启块注释，以下各行直到 */ 都被跳过");
        if ((flags & SemicolonNotComment) && read.kind != LineKind::Directive) {
            const bool wholeLine = read.code.begin == read.marker(SemicolonNotComment).begin;
            if (wholeLine && read.kind == LineKind::Command)
                report(n, read.marker(SemicolonNotComment), Severity::Error,
                       codes::semicolonNotComment,
                       "同一行有 // 时 ; 不是注释：此行作为命令“;”执行，引擎报错“No such "
                       "command”");
            else if (!wholeLine)
                report(n, read.marker(SemicolonNotComment), Severity::Warning,
                       codes::semicolonNotComment,
                       "同一行有 // 时 ; 不是注释：“;”及其后的文字留在命令中");
        }
        if ((flags & ShieldedSlashes) && read.kind == LineKind::Command)
            report(n, read.marker(ShieldedSlashes), Severity::Warning, codes::slashesInQuotes,
                   "此 // 位于本行第一个与最后一个双引号之间：引擎不把它当作注释，它留在操作数中");
        if (read.kind == LineKind::Directive) {
            const bool log = read.directive == Directive::Log;
            if (flags & DirectiveInComment) {
                report(n, read.marker(DirectiveInComment), Severity::Warning,
                       codes::directiveInComment,
                       log ? "注释中的 #log 仍然生效：整个运行都写日志，此行被删除"
                           : "注释中的 #inc 仍然生效：载入时仍包含该文件");
            } else if ((flags & DirectiveInString)
                       || read.directiveMarker.begin != read.code.begin) {
                report(n, read.directiveMarker, Severity::Warning, codes::directiveInCommand,
                       std::string(log ? "#log" : "#inc")
                           + " 出现在命令中：载入时引擎按指令处理，整行被删除，命令不会执行");
            }
        }
    }

    void checkCommand(int n, const Line &line, std::vector<Span> &operands)
    {
        const ReadLine &read = line.read;
        const std::string_view wordText = view(line.text, read.word);
        if (read.flags & SemicolonNotComment
            && read.code.begin == read.marker(SemicolonNotComment).begin)
            return; // reported with the flags
        const std::string word = toLowerAscii(wordText);
        const CommandSet::Command *command = m_commands.find(word);
        if (!command) {
            reportUnknownCommand(n, read.word, wordText, word);
            return;
        }
        const std::string name = shownName(wordText);
        const OperandCountMask engine = command->engineCounts;
        const bool maxOne = !command->splitsAtCommas();
        splitOperands(line.text, read.operands, maxOne, operands);
        while (operands.size() > 1 && operands.back().empty())
            operands.pop_back();
        const int count = static_cast<int>(operands.size());

        if ((word == "else" || word == "endif") && count > 0) {
            Diagnostic &finding =
                report(n, read.operands, Severity::Error, codes::elseEndifWithText,
                       name + " 必须单独占一行：跳过 IF 块时引擎找不到写成这样的 " + name);
            if (const auto opener = openingIf(static_cast<std::size_t>(n)))
                finding.related.push_back({ifRange(*opener), "跳过这个 IF 块时找不到这个 " + name});
            return;
        }
        if (command->syntaxCounts) {
            const OperandCountMask syntax = *command->syntaxCounts;
            const bool allowed = (syntax & countBit(count)) || (engine & countBit(count));
            const bool emptySingle = count == 0 && ((syntax | engine) & countBit(1));
            const bool noOperands = syntax == countBit(0) && (engine == 0 || engine == countBit(0));
            if (noOperands && count > 0) {
                report(n, read.operands, Severity::Warning, codes::ignoredOperands,
                       name + " 不带操作数：其后的文字被忽略");
            } else if (!allowed && !emptySingle) {
                report(n, read.operands.empty() ? read.word : read.operands, Severity::Error,
                       codes::operandCount,
                       name + " 的操作数个数应为 " + countText(syntax | engine) + "，这里是 "
                           + std::to_string(count) + " 个：执行时出错");
            }
        }
        // A destination is looked at last: its warning says the command succeeds, which
        // holds only when the other operands are sound.
        const std::size_t before = m_result.diagnostics.size();
        for (int i = 0; i < count; ++i) {
            if (operandRole(word, i) != OperandRole::Destination)
                checkOperand(n, line, word, name, operands[static_cast<std::size_t>(i)], i, maxOne);
        }
        const bool othersSound = m_result.diagnostics.size() == before
            && (count < 2 || isExpression(view(line.text, operands[1])));
        if (count > 0 && operandRole(word, 0) == OperandRole::Destination) {
            if (othersSound)
                checkOperand(n, line, word, name, operands[0], 0, maxOne);
            else if (m_result.diagnostics.size() == before + 1 && count >= 2
                     && isExpression(view(line.text, operands[1])))
                fixDestinationToo(n, line, word, name, operands[0]);
        }
        if (count == 0 && operandRole(word, 0) == OperandRole::Label && word != "eob"
            && word != "eoe")
            report(n, read.word, Severity::Error, codes::jumpWithoutLabel,
                   name + " 缺少标签：执行时出错");
    }

    // The one finding among the other operands held back the destination's: a fix of it
    // would bring that finding up, so the fix takes the destination's fix along.
    void fixDestinationToo(int n, const Line &line, const std::string &word,
                           const std::string &name, Span destination)
    {
        const std::size_t other = m_result.diagnostics.size() - 1;
        checkOperand(n, line, word, name, destination, 0, false);
        if (m_result.diagnostics.size() == other + 1)
            return;
        Diagnostic held = std::move(m_result.diagnostics.back());
        m_result.diagnostics.pop_back();
        std::vector<Fix> &fixes = m_result.diagnostics[other].fixes;
        if (fixes.size() != 1 || held.fixes.size() != 1)
            return;
        Fix &fix = fixes.front();
        fix.title += "，并把" + quoted(view(line.text, destination)) + held.fixes.front().title;
        if (held.fixes.front().applicability == Applicability::Suggestion)
            fix.applicability = Applicability::Suggestion;
        fix.edits.insert(fix.edits.begin(), held.fixes.front().edits.begin(),
                         held.fixes.front().edits.end());
    }

    void checkOperand(int n, const Line &line, const std::string &word, const std::string &name,
                      Span span, int position, bool maxOne)
    {
        const std::string_view text = view(line.text, span);
        if (text.empty())
            return;
        const OperandRole where = operandRole(word, position);
        if ((where == OperandRole::Value || where == OperandRole::Other)
            && checkTypographicQuotes(n, line, span))
            return;
        const std::size_t quotes = countQuotes(text);
        if (quotes % 2 == 1 && !isQuotedWhole(text)) {
            report(n, span, Severity::Error, codes::unclosedString,
                   "字符串缺少结尾的双引号：执行时出错");
            return;
        }
        OperandRole role = operandRole(word, position);
        if (maxOne && hasBareComma(text) && !isQuotedWhole(text)) {
            const bool fails = role == OperandRole::Label || role == OperandRole::Value;
            report(n, span, fails ? Severity::Error : Severity::Warning, codes::singleOperandComma,
                   name + " 只有一个操作数，不按逗号拆分：" + quoted(text) + "整个作为一个操作数"
                       + (fails ? "，执行时出错" : ""));
            return;
        }
        if (text.size() >= 2 && text.front() == '#' && text.back() == '#') {
            checkByteString(n, line, word, name, span);
            return;
        }
        switch (role) {
        case OperandRole::Label:
            checkLabel(n, span, text, name);
            break;
        case OperandRole::Keyword:
            checkKeywordCase(n, span, text, word);
            if (isQuotedWhole(text) && text.size() > 2
                && std::all_of(text.begin() + 1, text.end() - 1, [](char c) {
                       return std::isalnum(static_cast<unsigned char>(c));
                   })) {
                const std::string keyword =
                    keywordInCase(text.substr(1, text.size() - 2), word)
                        .value_or(std::string(text.substr(1, text.size() - 2)));
                addFix(report(n, span, Severity::Warning, codes::quotedKeyword,
                              "关键字操作数不能加引号：引擎自己给关键字加引号，" + quoted(text)
                                  + "永远不匹配，应写 " + keyword),
                       keyword, "去掉引号",
                       // The quoted STRICT quietly restores without it: the line works.
                       word == "rbp" ? Applicability::Suggestion : Applicability::Certain);
            }
            break;
        case OperandRole::Destination:
            if (text.front() == '[') {
                checkValue(n, line, span);
            } else if (isRegisterInAnyCase(text) && !isRegister(text) && !mayBeVariable(text)) {
                // "Eax" happens to reach the register; other spellings never do.
                const bool capitalised = std::all_of(text.begin() + 1, text.end(), [](char c) {
                    return !std::isupper(static_cast<unsigned char>(c));
                });
                if (!capitalised || text.substr(1) == "ip") {
                    const std::string lower = toLowerAscii(text);
                    addFix(report(n, span, Severity::Warning, codes::registerCase,
                                  "寄存器名必须小写：" + name + " 到" + quoted(text)
                                      + "报告成功，但寄存器不变（应写 " + lower + "）"),
                           lower, "改为 " + lower, Applicability::Certain);
                }
            }
            break;
        case OperandRole::Value:
            checkValue(n, line, span);
            break;
        case OperandRole::Declared:
        case OperandRole::Other:
            // BPHWS takes its mode in lower case only.
            if (word == "bphws" && position == 1 && isQuotedWhole(text) && text != "\"r\""
                && text != "\"w\"" && text != "\"x\"") {
                Diagnostic &finding = report(n, span, Severity::Error, codes::bphwsMode,
                                             "BPHWS 的方式只能是 \"r\"、\"w\" 或 \"x\"（小写）："
                                                 + quoted(text) + "执行时出错");
                const std::string lower = toLowerAscii(text);
                if (lower == "\"r\"" || lower == "\"w\"" || lower == "\"x\"")
                    addFix(finding, lower, "改为 " + lower, Applicability::Certain);
            }
            break;
        }
    }

    // Quotes typed in a word processor, or in code page 1252, where a string belongs.
    bool checkTypographicQuotes(int n, const Line &line, Span span)
    {
        if (!mayOpenTypographicQuotes(view(line.text, span)))
            return false;
        auto quotes = findTypographicQuotes(view(line.text, span));
        // Such quotes shield no comma, so the string may run on through the operands after.
        const Span rest {span.begin, line.read.operands.end};
        if ((!quotes || !quotes->pairClear) && rest.end > span.end) {
            auto wider = findTypographicQuotes(view(line.text, rest));
            if (wider && wider->pairClear) {
                quotes = std::move(wider);
                span = rest;
            }
        }
        if (!quotes)
            return false;
        const std::string_view text = view(line.text, span);
        std::string message = quotes->codePage1252
            ? "操作数以代码页 1252 的弯引号（字节 93、94）开头，GBK 把它读成了别的字符：引擎只认"
              "直双引号 \"，这个操作数不是字符串，执行时出错"
            : "操作数以弯引号开头：引擎只认直双引号 \"，这个操作数不是字符串，执行时出错";
        std::string fixed;
        if (quotes->pairClear) {
            fixed = quotes->openingText;
            fixed += text.substr(quotes->opening.end, quotes->closing.begin - quotes->opening.end);
            fixed += quotes->closingText;
            message += "（应写 " + escapeForDisplay(fixed) + "）";
        }
        Diagnostic &finding =
            report(n, span, Severity::Error, codes::typographicQuotes, std::move(message));
        if (quotes->pairClear) {
            const auto range = [&](Span part) {
                return SourceRange {{},
                                    n,
                                    column(n, line.text, span.begin + part.begin),
                                    column(n, line.text, span.begin + part.end)};
            };
            std::vector<TextEdit> edits {{range(quotes->opening), quotes->openingText}};
            if (!quotes->closing.empty() || !quotes->closingText.empty())
                edits.push_back({range(quotes->closing), quotes->closingText});
            finding.fixes.push_back({"改为直双引号", std::move(edits), Applicability::Certain});
        }
        return true;
    }

    // GPI's keywords and RBP's STRICT are compared in upper case: the keyword as it must be
    // written, nullopt for a word that is none of them.
    static std::optional<std::string> keywordInCase(std::string_view text, const std::string &word)
    {
        static constexpr std::string_view gpiKeywords[] = {
            "HPROCESS",    "PROCESSID",   "HMAINTHREAD", "MAINTHREADID", "MAINBASE",
            "PROCESSNAME", "EXEFILENAME", "CURRENTDIR",  "SYSTEMDIR"};
        std::string upperText = upper(text);
        if ((word == "gpi"
             && std::find(std::begin(gpiKeywords), std::end(gpiKeywords), upperText)
                 != std::end(gpiKeywords))
            || (word == "rbp" && upperText == "STRICT"))
            return upperText;
        return std::nullopt;
    }

    void checkKeywordCase(int n, Span span, std::string_view text, const std::string &word)
    {
        const auto keyword = keywordInCase(text, word);
        if (!keyword || *keyword == text)
            return;
        if (word == "gpi")
            addFix(report(n, span, Severity::Error, codes::keywordCase,
                          "GPI 的关键字区分大小写，必须写作 " + *keyword + "：" + quoted(text)
                              + "执行时出错"),
                   *keyword, "改为 " + *keyword, Applicability::Certain);
        else
            addFix(report(n, span, Severity::Warning, codes::keywordCase,
                          "RBP 的 STRICT 必须大写：写成" + quoted(text)
                              + "时引擎不删除现有断点就恢复"),
                   *keyword, "改为 " + *keyword, Applicability::Suggestion);
    }

    void reportUnknownCommand(int n, Span span, std::string_view written, const std::string &word)
    {
        std::string message =
            "未知命令" + quoted(written) + "：执行到此行时引擎报错“No such command”";
        const std::string *nearest = nearestCommand(word);
        std::string replacement = nearest ? inWritersCase(*nearest, written) : std::string();
        if (nearest && !soundWithWord(n, span, replacement))
            nearest = nullptr;
        if (nearest)
            message += "；是否想写 " + upper(*nearest) + "？";
        Diagnostic &finding =
            report(n, span, Severity::Error, codes::unknownCommand, std::move(message));
        if (nearest)
            addFix(finding, replacement, "改为 " + replacement, Applicability::Suggestion);
    }

    // Whether the command line would draw no finding with another command word, its operands
    // all read as the engine reads them: a command name that is near in spelling but takes
    // other operands is no certain fix.
    bool soundWithWord(int n, Span word, std::string_view replacement)
    {
        Line &line = m_lines[static_cast<std::size_t>(n)];
        std::string text(line.text);
        text.replace(word.begin, word.size(), replacement);
        const Line original = line;
        line = {text, readLine(text, LineState::Normal), false};
        m_columnLine = -1; // the counter may hold the line as written
        const std::size_t before = m_result.diagnostics.size();
        std::vector<Span> operands;
        if (line.read.kind == LineKind::Command)
            checkCommand(n, line, operands);
        // Assembler text as an operand draws no finding, but makes no sound line either.
        const bool sound = line.read.kind == LineKind::Command
            && line.read.flags == original.read.flags && m_result.diagnostics.size() == before
            && std::all_of(operands.begin(), operands.end(),
                           [&](Span operand) { return isExpression(view(text, operand)); });
        m_result.diagnostics.resize(before);
        line = original;
        m_columnLine = -1;
        return sound;
    }

    // The one command name nearest to an unknown word, letter case aside; nullptr when none
    // is near enough or two are equally near.
    const std::string *nearestCommand(const std::string &word)
    {
        // A script that has one unknown word mostly has it many times.
        if (const auto known = m_nearestCommands.find(word); known != m_nearestCommands.end())
            return known->second;
        if (m_commandNames.empty()) {
            std::unordered_set<std::string> names;
            const auto add = [&](std::string_view name) {
                const bool isWord =
                    !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
                        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
                    });
                // Another IF, ELSE, ENDIF, EXEC or ENDE would change the blocks around it.
                const std::string lower = toLowerAscii(name);
                if (isWord && !isIfCommand(lower) && lower != "else" && lower != "endif"
                    && lower != "exec" && lower != "ende" && names.insert(lower).second)
                    m_commandNames.push_back({lower, byteSet(lower)});
            };
            for (const CatalogueCommand &entry : m_commands.catalogue()) {
                const auto begin = entry.name.find_first_not_of(" \t");
                if (begin != std::string::npos)
                    add(std::string_view(entry.name)
                            .substr(begin, entry.name.find_last_not_of(" \t") + 1 - begin));
            }
            forEachEngineCommand([&](std::string_view name, OperandCountMask) { add(name); });
        }
        const std::string *nearest = nullptr;
        const int limit = suggestionDistance(word);
        int best = limit + 1;
        bool tied = false;
        const std::uint64_t wordSet = byteSet(word);
        for (const auto &[name, nameSet] : m_commandNames) {
            // Only a name as near as the best so far matters, and once two are, a nearer one.
            const int within = tied ? best - 1 : std::min(best, limit);
            if (within < 0)
                break;
            if (distanceBound(word, wordSet, name, nameSet) > within)
                continue;
            const int distance = editDistance(word, name, within);
            if (distance > within)
                continue;
            tied = distance == best;
            best = distance;
            nearest = &name;
        }
        return m_nearestCommands[word] = tied ? nullptr : nearest;
    }

    // The one label nearest to a missing target: one that differs only in letter case first,
    // then by edits (labels are case-sensitive); nullptr when none is near enough or two are
    // equally near.
    const Place *nearestLabel(std::string_view target)
    {
        const std::string key(target);
        if (const auto known = m_nearestLabels.find(key); known != m_nearestLabels.end())
            return known->second;
        if (m_labelSets.empty()) {
            for (const auto &label : m_result.labels) {
                if (isPlainName(label))
                    m_labelSets.push_back({label, byteSet(label)});
            }
        }
        const Place *nearest = nullptr;
        const int limit = suggestionDistance(target);
        std::pair<int, int> best {limit + 1, limit + 1};
        bool tied = false;
        const std::uint64_t targetSet = byteSet(target);
        // Those that may be nearest first: once a near one is found, the others are passed
        // over by their bound alone.
        std::array<std::vector<std::string_view>, 3> byBound; // limit is at most 2
        for (const auto &[label, labelSet] : m_labelSets) {
            const int bound = distanceBound(target, targetSet, label, labelSet);
            if (bound <= limit)
                byBound[static_cast<std::size_t>(bound)].push_back(label);
        }
        for (int bound = 0; bound <= std::min(best.first, limit); ++bound) {
            for (const std::string_view label : byBound[static_cast<std::size_t>(bound)]) {
                // As for commands: only a label as near as the best so far matters.
                const int foldedWithin = std::min(best.first, limit);
                if (bound > foldedWithin)
                    break;
                const int folded = editDistance(target, label, foldedWithin, true);
                if (folded > foldedWithin)
                    continue;
                const int exactWithin =
                    folded < best.first ? limit : (tied ? best.second - 1 : best.second);
                const int exact = folded == 0 ? 0 : editDistance(target, label, exactWithin);
                if (exact > exactWithin)
                    continue;
                const std::pair<int, int> distance {folded, exact};
                tied = distance == best;
                best = distance;
                nearest = &m_labels.find(label)->second;
            }
        }
        return m_nearestLabels[key] = tied ? nullptr : nearest;
    }

    void checkLabel(int n, Span span, std::string_view text, const std::string &name)
    {
        if (!isPlainName(text) || m_labels.contains(text) || isDeclared(text)
            || m_maybeLabels.contains(text) || m_includesUnknown)
            return;
        std::string message =
            name + " 的目标" + quoted(text) + "不是本脚本的标签：跳转时引擎报错（标签区分大小写）";
        const Place *nearest = nearestLabel(text);
        const std::string_view label = nearest ? view(nearest->text, nearest->span) : "";
        if (nearest)
            message += "；是否想写" + quoted(label) + "？";
        Diagnostic &finding =
            report(n, span, Severity::Error, codes::missingLabel, std::move(message));
        if (nearest) {
            addFix(finding, std::string(label), "改为" + quoted(label), Applicability::Suggestion);
            finding.related.push_back({rangeOf(*nearest), "标签" + quoted(label) + "的定义"});
        }
    }

    void checkByteString(int n, const Line &line, const std::string &word, const std::string &name,
                         Span span)
    {
        const std::string_view digits = view(line.text, {span.begin + 1, span.end - 1});
        const auto bad = std::find_if(digits.begin(), digits.end(), [](char c) {
            return !std::isxdigit(static_cast<unsigned char>(c)) && c != '?';
        });
        const bool rejects = rejectsBadPattern(word);
        std::string problem;
        if (bad != digits.end()) {
            const auto at = static_cast<std::size_t>(bad - digits.begin());
            std::size_t length = 1;
            while (at + length < digits.size()
                   && (static_cast<unsigned char>(digits[at + length]) & 0xC0) == 0x80)
                ++length;
            problem = "含有既非十六进制数字也非 ? 的字符" + quoted(digits.substr(at, length));
        } else if (digits.size() % 2 == 1) {
            problem = "的数字个数为奇数";
        } else {
            return;
        }
        report(n, span, rejects ? Severity::Error : Severity::Warning, codes::badByteString,
               "字节串" + problem
                   + (rejects ? "：" + name + " 拒绝它，执行时出错" : "：引擎不按字节串读取它"));
    }

    // Terms of an evaluated operand: upper-case registers, prefixed or suffixed hex, and a
    // leading [memory] before + - * /.
    void checkValue(int n, const Line &line, Span span)
    {
        const std::string_view text = line.text;
        if (!isExpression(view(text, span)))
            return;

        if (text[span.begin] == '[') {
            int depth = 0;
            for (std::size_t i = span.begin; i < span.end; ++i) {
                if (text[i] == '"')
                    break;
                if (text[i] == '[')
                    ++depth;
                else if (text[i] == ']' && --depth == 0) {
                    std::size_t next = i + 1;
                    while (next < span.end && (text[next] == ' ' || text[next] == '\t'))
                        ++next;
                    if (next < span.end
                        && (text[next] == '+' || text[next] == '-' || text[next] == '*'
                            || text[next] == '/'))
                        report(n, {span.begin, i + 1}, Severity::Warning, codes::memoryFirst,
                               "表达式以 [内存] 开头时，引擎把那里的 8 个字节读作浮点数：请把 "
                               "[...] 放到后面，或先存入变量");
                    break;
                }
            }
        }
        std::size_t i = span.begin;
        while (i < span.end) {
            const char c = text[i];
            if (c == '"' || c == '#') {
                const std::size_t close = text.find(c, i + 1);
                if (close == std::string_view::npos || close >= span.end)
                    return;
                i = close + 1;
                continue;
            }
            if (c != '!' && !isNameByte(c)) {
                ++i;
                continue;
            }
            const std::size_t end = std::max(i + 1, nameEnd(text.substr(0, span.end), i));
            checkTerm(n, {i, end}, text.substr(i, end - i));
            i = end;
        }
    }

    void checkTerm(int n, Span span, std::string_view term)
    {
        if (isDeclared(term))
            return;
        if (isRegisterInAnyCase(term) && !isRegister(term) && !mayBeVariable(term)) {
            const std::string lower = toLowerAscii(term);
            addFix(report(n, span, Severity::Error, codes::registerCase,
                          "寄存器名必须小写：引擎读不到" + quoted(term) + "，执行时出错（应写 "
                              + lower + "）"),
                   lower, "改为 " + lower, Applicability::Certain);
            return;
        }
        const bool prefixed = term.size() > 2 && term[0] == '0'
            && (term[1] == 'x' || term[1] == 'X') && isHexDigits(term.substr(2));
        const bool suffixed = term.size() > 1 && std::isdigit(static_cast<unsigned char>(term[0]))
            && (term.back() == 'h' || term.back() == 'H')
            && isHexDigits(term.substr(0, term.size() - 1));
        if (!prefixed && !suffixed)
            return;
        // Digits that start with a letter would read as a name.
        std::string number(prefixed ? term.substr(2) : term.substr(0, term.size() - 1));
        if (!std::isdigit(static_cast<unsigned char>(number.front())))
            number.insert(0, "0");
        addFix(
            report(n, span, Severity::Warning, codes::hexPrefix,
                   quoted(term) + "不是有效的数：数默认为十六进制，不带前缀或后缀，应写 " + number),
            number, "改为 " + number, Applicability::Certain);
    }

    // The engine's search for the end of a skipped IF block, in two readings of letter case:
    // a block counts as unclosed only when neither reading finds its end.
    void checkIfBlocks()
    {
        const auto strict = unmatchedBlocks(false);
        const auto folded = unmatchedBlocks(true);
        int lastInclude = -1;
        for (std::size_t i = 0; i < m_lines.size(); ++i) {
            if (m_lines[i].read.kind == LineKind::Directive
                && m_lines[i].read.directive == Directive::Include)
                lastInclude = static_cast<int>(i);
        }
        for (std::size_t i = 0; i < m_lines.size(); ++i) {
            if (!strict[i] || !folded[i] || static_cast<int>(i) < lastInclude)
                continue;
            const Line &line = m_lines[i];
            const std::string word = toLowerAscii(view(line.text, line.read.word));
            if (word == "else") {
                Diagnostic &finding =
                    report(static_cast<int>(i), line.read.word, Severity::Error, codes::unclosedIf,
                           "ELSE 之后没有对应的 ENDIF：执行到 ELSE 时引擎报错“ELSE needs ENDIF”");
                if (const auto opener = openingIf(i))
                    finding.related.push_back({ifRange(*opener), "这个 ELSE 所属的 IF"});
            } else
                report(static_cast<int>(i), line.read.word, Severity::Error, codes::unclosedIf,
                       upper(view(line.text, line.read.word))
                           + " 块之后没有对应的 ENDIF：条件不成立时引擎报错“IF needs ENDIF”");
        }
        // ELSE and ENDIF that no IF command opened.
        int depth = 0;
        for (std::size_t i = 0; i < m_lines.size(); ++i) {
            const Line &line = m_lines[i];
            if (line.read.kind != LineKind::Command || line.assembler)
                continue;
            const std::string word = toLowerAscii(view(line.text, line.read.word));
            if (isIfCommand(word)) {
                ++depth;
            } else if (word == "endif" || word == "else") {
                if (depth == 0)
                    report(static_cast<int>(i), line.read.word, Severity::Warning,
                           codes::strayElseEndif,
                           upper(view(line.text, line.read.word)) + " 之前没有未结束的 IF："
                               + (word == "endif" ? "引擎什么也不做" : "执行到它时引擎去找 ENDIF"));
                else if (word == "endif")
                    --depth;
            }
        }
    }

    // The IF command that an ELSE or ENDIF belongs to: the nearest one before it that no
    // ENDIF closes.
    std::optional<std::size_t> openingIf(std::size_t closer) const
    {
        int nested = 0;
        for (std::size_t i = closer; i-- > 0;) {
            const Line &line = m_lines[i];
            if (line.read.kind != LineKind::Command || line.assembler)
                continue;
            const std::string word = toLowerAscii(view(line.text, line.read.word));
            if (word == "endif")
                ++nested;
            else if (isIfCommand(word) && nested-- == 0)
                return i;
        }
        return std::nullopt;
    }

    SourceRange ifRange(std::size_t ifLine) const
    {
        const Line &line = m_lines[ifLine];
        return rangeOf({{}, line.text, static_cast<int>(ifLine), line.read.word});
    }

    // For each IF command and ELSE line: whether the engine's forward search finds no end.
    std::vector<bool> unmatchedBlocks(bool foldCase) const
    {
        std::vector<bool> unmatched(m_lines.size(), false);
        struct Opener
        {
            std::size_t line;
            bool isCommand;
            bool found;
        };
        struct PendingElse
        {
            std::size_t line;
            std::size_t depth;
        };
        std::vector<Opener> openers;
        std::vector<PendingElse> elses;
        for (std::size_t i = 0; i < m_lines.size(); ++i) {
            const Line &line = m_lines[i];
            const ReadLine &read = line.read;
            if (read.kind == LineKind::Blank || read.kind == LineKind::Directive)
                continue;
            std::string_view scanned;
            if (read.kind == LineKind::Command || read.kind == LineKind::Label)
                scanned = view(line.text, read.code);
            else
                scanned = view(line.text, {read.commentBegin, line.text.size()});
            while (!scanned.empty() && (scanned.back() == ' ' || scanned.back() == '\t'))
                scanned.remove_suffix(1);
            const std::string folded = foldCase ? toLowerAscii(scanned.substr(0, 6)) : "";
            const std::string_view text = foldCase ? std::string_view(folded) : scanned;
            const bool whole = scanned.size() <= 6;
            const bool isCommandLine = read.kind == LineKind::Command && !line.assembler;
            const std::string word =
                isCommandLine ? toLowerAscii(view(line.text, read.word)) : std::string();
            if (text.substr(0, 2) == "if") {
                openers.push_back({i, isCommandLine && isIfCommand(word), false});
            } else if (whole && text == "endif") {
                while (!elses.empty() && elses.back().depth == openers.size())
                    elses.pop_back();
                if (!openers.empty()) {
                    openers.pop_back();
                }
            } else if (whole && text == "else") {
                if (!openers.empty())
                    openers.back().found = true;
                if (isCommandLine && word == "else")
                    elses.push_back({i, openers.size()});
            }
            // Openers popped by an ENDIF were matched; those left at the end were not.
        }
        for (const auto &opener : openers) {
            if (opener.isCommand && !opener.found)
                unmatched[opener.line] = true;
        }
        for (const auto &pending : elses)
            unmatched[pending.line] = true;
        return unmatched;
    }

    const CommandSet &m_commands;
    const IncludeResolver &m_includes;
    std::vector<MarkedFile> m_markedFiles; // files that start with a byte-order mark
    std::vector<std::pair<Source, std::string_view>> m_utf16Includes; // with their form
    std::vector<Line> m_lines;
    std::deque<std::string> m_includeTexts;
    std::unordered_set<std::string> m_included;
    std::vector<IncludeStatus> m_includeStatus; // of the main file's #inc lines, in order
    bool m_includesUnknown = false;
    std::unordered_map<std::string_view, Place> m_labels; // the first definition of each
    std::unordered_set<std::string_view> m_maybeLabels;
    // Lower case, with their byte sets; built on first need.
    std::vector<std::pair<std::string, std::uint64_t>> m_commandNames;
    std::unordered_map<std::string, const std::string *> m_nearestCommands; // by unknown word
    std::vector<std::pair<std::string_view, std::uint64_t>> m_labelSets; // built on first need
    // By missing target, copied: a trial line of soundWithWord() lives only as long as it is
    // tried.
    std::unordered_map<std::string, const Place *> m_nearestLabels;
    std::unordered_set<std::string_view> m_variables;
    std::vector<std::pair<Place, Place>> m_duplicateLabels; // a later definition, the first
    std::vector<std::pair<int, Span>> m_hexNamedVariables;
    int m_columnLine = -1;
    ColumnCounter m_columns {std::string_view()};
    SymbolCollector m_symbols;
    ScriptAnalysis m_result;
};

} // namespace

ScriptAnalysis analyseScript(const CommandSet &commands, std::string_view text,
                             const IncludeResolver &includes)
{
    return Analyzer(commands, includes).run(text);
}

} // namespace quorvane::language
