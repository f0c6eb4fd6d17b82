#include "analyzer.h"

#include "analysis_context.h"
#include "checks/check_support.h"
#include "checks/checks.h"
#include "language_rules.h"
#include "line_reader.h"
#include "suppressions.h"
#include "symbol_collector.h"
#include "translation/translation.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

namespace quorvane::language {

bool AnalysisContext::isDeclared(std::string_view name) const
{
    return variables.contains(name) || isReservedVariable(name);
}

namespace {

// Nested #inc files deeper than this are not followed; their labels count as unknown.
constexpr int maxIncludeDepth = 8;

using checks::byteOrderMark;
using checks::view;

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

// Reads the script and its #inc files into the context the checks read, and their symbols.
class Reader
{
public:
    Reader(const CommandSet &commands, const IncludeResolver &includes, AnalysisContext &context,
           ScriptAnalysis &result)
        : m_commands(commands)
        , m_includes(includes)
        , m_context(context)
        , m_result(result)
        , m_symbols(commands)
    { }

    void read(std::string_view text)
    {
        collect(text, Source {});
        m_result.symbols = m_symbols.finish();
        for (std::size_t i = 0; i < m_context.lines.size(); ++i) {
            const ReadLine &read = m_context.lines[i].read;
            if (read.kind == LineKind::Directive && read.directive == Directive::Include)
                m_context.lastInclude = static_cast<int>(i);
        }
    }

private:
    void collect(std::string_view text, const Source &source)
    {
        const bool main = source.isScript();
        // The engine reads a file in text mode, where Ctrl+Z ends it.
        if (const std::size_t end = text.find('\x1A'); end != std::string_view::npos) {
            const std::string_view after = text.substr(end + 1);
            if (main && std::any_of(after.begin(), after.end(), [](char c) {
                    return !isBlank(c) && c != '\n' && c != '\x1A';
                }))
                m_context.endOfFileMark = {
                    static_cast<std::size_t>(std::count(text.begin(), text.begin() + end, '\n')),
                    end
                        - (text.rfind('\n', end) == std::string_view::npos
                               ? 0
                               : text.rfind('\n', end) + 1)};
            text = text.substr(0, end);
        }
        const std::string_view file = source.file;
        LineState state = LineState::Normal;
        bool assembler = false;
        if (main)
            m_context.lines.reserve(
                static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
        std::vector<Span> operands;
        forEachLine(text, [&](std::string_view line, std::size_t index) {
            // The rest of a line that starts with a byte-order mark is read as if it had none;
            // the mark itself is reported once.
            const std::size_t mark =
                index == 0 && line.starts_with(byteOrderMark) ? byteOrderMark.size() : 0;
            ReadLine read = readLine(line.substr(mark), state);
            if (mark) {
                shiftSpans(read, mark);
                m_context.markedFiles.push_back({source, line, read});
            }
            state = read.endState;
            switch (read.kind) {
            case LineKind::Label:
                addLabel(
                    {source.file, line, static_cast<int>(index), read.word, source.includeLine});
                m_symbols.addLabel(file, static_cast<int>(index), line, read.word, false);
                break;
            case LineKind::Comment:
            case LineKind::Unclear:
                if (read.flags & LabelInBlock) {
                    m_context.maybeLabels.insert(view(line, read.word));
                    m_symbols.addLabel(file, static_cast<int>(index), line, read.word, true);
                }
                break;
            case LineKind::Directive:
                if (read.directive == Directive::Include && !(read.flags & BadInclude))
                    include(view(line, read.includeName), source, static_cast<int>(index));
                break;
            case LineKind::Command: {
                const std::string word = toLowerAscii(view(line, read.word));
                const bool inAssembler = isAssemblerLine(assembler, word);
                assembler = isInAssemblerAfter(assembler, word);
                if (inAssembler) {
                    m_symbols.addAssembler(file, static_cast<int>(index), line, read);
                } else if (word != "exec" && word != "ende") {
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
                m_context.lines.push_back({line, read});
        });
    }

    void addLabel(const Place &place)
    {
        const std::string_view name = view(place.text, place.span);
        const auto [found, added] = m_context.labels.try_emplace(name, place);
        if (added) {
            m_result.labels.emplace_back(name);
            m_context.labelOrder.push_back(name);
        } else
            m_context.duplicateLabels.push_back({place, found->second});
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
        // The engine computes a name that holds an operator: it is never declared as written.
        if (word != "tick" && holdsOperator(name))
            return false;
        if (word == "mov" || word == "pop") {
            // MOV and POP create names from "A" up in ASCII; registers are written instead.
            const auto first = static_cast<unsigned char>(name.front());
            if (first < 'A' || first == '[')
                return false;
            if (isRegisterInAnyCase(name) && !isSegmentRegister(name))
                return false;
        }
        if (m_context.variables.insert(name).second) {
            m_result.variables.emplace_back(name);
            if (main && isHexDigits(name))
                m_context.hexNamedVariables.push_back({index, operands.front()});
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
            m_context.includesUnknown = true;
        if (main)
            m_context.includeStatus.push_back(file.status);
        const auto form = file.status == IncludeStatus::Read ? utf16Form(file.text) : std::nullopt;
        if (form) {
            // What the engine takes from it is not known here.
            m_context.includesUnknown = true;
            m_context.utf16Includes.push_back(
                {{name, main ? line : from.includeLine, depth + 1}, *form});
        } else if (file.status == IncludeStatus::Read && !file.text.empty()) {
            m_context.includeTexts.push_back(std::move(file.text));
            const std::string_view text = m_context.includeTexts.back();
            collect(text, {name, main ? line : from.includeLine, depth + 1});
        }
    }

    const CommandSet &m_commands;
    const IncludeResolver &m_includes;
    AnalysisContext &m_context;
    ScriptAnalysis &m_result;
    std::unordered_set<std::string> m_included;
    SymbolCollector m_symbols;
};

} // namespace

ScriptAnalysis analyseScript(const CommandSet &commands, std::string_view text,
                             const IncludeResolver &includes)
{
    ScriptAnalysis result;
    // Read byte by byte, no line of such a file is anything the engine knows.
    if (const auto form = utf16Form(text)) {
        result.diagnostics.push_back({{0, 0, 1},
                                      Severity::Error,
                                      translated("文件是 {0} 编码：引擎按代码页 936 "
                                                 "逐个字节读取，每个 ASCII 字符旁都有一个 NUL "
                                                 "字节，没有一行是它认得的；请把它存为代码页 "
                                                 "936（GBK）",
                                                 {*form}),
                                      codes::utf16File,
                                      {},
                                      {}});
        return result;
    }
    AnalysisContext context(commands);
    Reader(commands, includes, context, result).read(text);
    context.blocks = BlockModel(context.lines);

    // Each check on its own; the order only settles the order of findings at one place.
    Findings findings;
    checks::lineFlags(context, findings);
    checks::includes(context, findings);
    checks::commands(context, findings);
    checks::duplicateLabels(context, findings);
    checks::encoding(context, findings);
    checks::hexLikeVariables(context, findings);
    checks::ifBlocks(context, findings);

    result.diagnostics = findings.take();
    std::stable_sort(result.diagnostics.begin(), result.diagnostics.end(),
                     [](const Diagnostic &a, const Diagnostic &b) {
                         return a.range.line != b.range.line
                             ? a.range.line < b.range.line
                             : a.range.startColumn < b.range.startColumn;
                     });
    result.diagnostics = applySuppressions(text, std::move(result.diagnostics));
    return result;
}

} // namespace quorvane::language
