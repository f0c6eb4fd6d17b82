#include "checks.h"

#include "check_support.h"
#include "language/display_text.h"
#include "language/language_rules.h"
#include "language/nearest_name.h"
#include "language/typographic_quotes.h"
#include "translation/translation.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace quorvane::language::checks {
namespace {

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
        name.front() = toUpperAscii(name.front());
        return name;
    }
    return toUpperAscii(name);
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

bool isUnclosedString(std::string_view text)
{
    return countQuotes(text) % 2 == 1 && !isQuotedWhole(text);
}

// A command of one operand takes a comma and what follows into that operand.
bool isGluedOperand(std::string_view text, bool maxOne)
{
    return maxOne && hasBareComma(text) && !isQuotedWhole(text);
}

bool isByteString(std::string_view text)
{
    return text.size() >= 2 && text.front() == '#' && text.back() == '#';
}

// Operands the engine must read as a value, a text or a label: anything glued onto them, or
// a comment kept in them, makes them fail.
bool mustBeRead(OperandRole role)
{
    return role == OperandRole::Value || role == OperandRole::Text || role == OperandRole::Literal
        || role == OperandRole::Label;
}

std::string countText(OperandCountMask mask)
{
    std::string text;
    for (int n = 0; n < 16; ++n) {
        if (mask & countBit(n))
            text = text.empty() ? std::to_string(n)
                                : translated("{0}、{1}", {text, std::to_string(n)});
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
        } else if (isBlank(c)) {
            continue;
        } else if (isOperatorChar(c) || c == '[' || c == ']') {
            afterTerm = c == ']';
        } else if (c == '!' || isNameByte(c)) {
            if (afterTerm && isBlank(text[i - 1]))
                return false; // two names side by side
            i = std::max(i + 1, nameEnd(text, i)) - 1;
            afterTerm = true;
        } else {
            return false;
        }
    }
    return true;
}

// GPI's keywords and RBP's STRICT are compared in upper case: the keyword as it must be
// written, nullopt for a word that is none of them.
std::optional<std::string> keywordInCase(std::string_view text, const std::string &word)
{
    std::string upperText = toUpperAscii(text);
    const auto gpi = gpiKeywords();
    if ((word == "gpi" && std::find(gpi.begin(), gpi.end(), upperText) != gpi.end())
        || (word == "rbp" && upperText == "STRICT"))
        return upperText;
    return std::nullopt;
}

// A quoted keyword of letters and digits, which the engine quotes again: the keyword to write.
std::optional<std::string> quotedKeyword(std::string_view text, const std::string &word)
{
    if (!isQuotedWhole(text) || text.size() <= 2
        || !std::all_of(text.begin() + 1, text.end() - 1,
                        [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
        return std::nullopt;
    const std::string_view inside = text.substr(1, text.size() - 2);
    return keywordInCase(inside, word).value_or(std::string(inside));
}

bool isBphwsMode(std::string_view text)
{
    return text == "\"r\"" || text == "\"w\"" || text == "\"x\"";
}

// Where a #byte string# goes wrong: the character that is neither a hex digit nor ?, or, with
// an empty span, an odd number of digits. digits is the text between the #s.
std::optional<Span> byteStringFault(std::string_view digits)
{
    const auto bad = std::find_if(digits.begin(), digits.end(), [](char c) {
        return !std::isxdigit(static_cast<unsigned char>(c)) && c != '?';
    });
    if (bad != digits.end()) {
        const auto offset = static_cast<std::size_t>(bad - digits.begin());
        std::size_t length = 1;
        while (offset + length < digits.size()
               && (static_cast<unsigned char>(digits[offset + length]) & 0xC0) == 0x80)
            ++length;
        return Span {offset, offset + length};
    }
    if (digits.size() % 2 == 1)
        return Span {};
    return std::nullopt;
}

// The leading [memory] of an evaluated operand that + - * / follow: the engine reads a
// double there.
std::optional<Span> memoryFirst(std::string_view text, Span span)
{
    if (text[span.begin] != '[')
        return std::nullopt;
    int depth = 0;
    for (std::size_t i = span.begin; i < span.end; ++i) {
        if (text[i] == '"')
            break;
        if (text[i] == '[') {
            ++depth;
        } else if (text[i] == ']' && --depth == 0) {
            std::size_t next = i + 1;
            while (next < span.end && isBlank(text[next]))
                ++next;
            if (next < span.end
                && (text[next] == '+' || text[next] == '-' || text[next] == '*'
                    || text[next] == '/'))
                return Span {span.begin, i + 1};
            break;
        }
    }
    return std::nullopt;
}

// Each name of an evaluated operand, strings and byte strings passed over; none after one that
// is not closed within the operand.
template<typename Visit> void forEachTerm(std::string_view text, Span span, Visit visit)
{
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
        visit(Span {i, end});
        i = end;
    }
}

// Whether an operator splits the operand for the evaluator: one outside strings, byte strings
// and [ ].
bool isComputed(std::string_view text, Span span)
{
    int depth = 0;
    for (std::size_t i = span.begin; i < span.end; ++i) {
        const char c = text[i];
        if (c == '"' || c == '#') {
            const std::size_t close = text.find(c, i + 1);
            if (close == std::string_view::npos || close >= span.end)
                return false;
            i = close;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']') {
            --depth;
        } else if (depth == 0 && isOperatorChar(c)) {
            return true;
        }
    }
    return false;
}

// The operands as their writer meant them: a comment that the engine keeps in the command
// (";" on a line with "//", "//" after a first one between quotes) is cut off, as it draws
// a finding of its own.
Span meantOperands(std::string_view line, const ReadLine &read)
{
    Span operands = read.operands;
    for (const LineFlag flag : {SemicolonNotComment, ShieldedSlashes}) {
        const std::size_t at = read.marker(flag).begin;
        if ((read.flags & flag) && at >= operands.begin && at < operands.end)
            operands.end = at;
    }
    while (operands.end > operands.begin && isBlank(line[operands.end - 1]))
        --operands.end;
    return operands;
}

enum class CountFit : std::uint8_t { Fits, Ignored, Wrong };

// Whether the command takes so many operands. Ignored: a command without operands, which
// runs as it would without the text.
CountFit countFit(const CommandSet::Command &command, int count)
{
    if (!command.syntaxCounts)
        return CountFit::Fits;
    const OperandCountMask syntax = *command.syntaxCounts;
    const OperandCountMask engine = command.engineCounts;
    const bool allowed = (syntax & countBit(count)) || (engine & countBit(count));
    const bool emptySingle = count == 0 && ((syntax | engine) & countBit(1));
    const bool noOperands = syntax == countBit(0) && (engine == 0 || engine == countBit(0));
    if (noOperands && count > 0)
        return CountFit::Ignored;
    return allowed || emptySingle ? CountFit::Fits : CountFit::Wrong;
}

// The operands of a command line, split as the command splits them, without empty ones at
// the end.
void commandOperands(std::string_view line, Span operands, const CommandSet::Command &command,
                     std::vector<Span> &out)
{
    splitOperands(line, operands, !command.splitsAtCommas(), out);
    while (out.size() > 1 && out.back().empty())
        out.pop_back();
}

enum class TermFault : std::uint8_t { None, RegisterCase, HexPrefix };

// The command lines of a script, each checked on its own. The nearest names are remembered
// across lines, as a script that has one unknown word mostly has it many times.
class CommandCheck
{
public:
    explicit CommandCheck(const AnalysisContext &context)
        : m_context(context)
    { }

    void run(Findings &findings)
    {
        for (std::size_t i = 0; i < m_context.lines.size(); ++i) {
            if (isCheckedLine(i))
                checkCommand(i, findings);
        }
    }

    // How a comment that stays in the command at the byte `marker` fares: an error where the
    // operand it lands in then fails, information after a command without operands, else a
    // warning. nullopt for a line this check does not read.
    std::optional<Severity> keptCommentLevel(std::size_t index, std::size_t marker) const
    {
        if (!isCheckedLine(index))
            return std::nullopt;
        const ScriptLine &line = m_context.lines[index];
        const std::string word = toLowerAscii(view(line.text, line.read.word));
        const CommandSet::Command *command = m_context.commands.find(word);
        if (!command)
            return std::nullopt;
        if (command->counts() == countBit(0))
            return Severity::Info;
        std::vector<Span> operands;
        commandOperands(line.text, line.read.operands, *command, operands);
        const int count = static_cast<int>(operands.size());
        for (int i = 0; i < count; ++i) {
            const Span span = operands[static_cast<std::size_t>(i)];
            if (marker < span.begin || marker >= span.end)
                continue;
            const OperandRole role = operandRole(word, i, count);
            // A keyword with a comment in it is no keyword.
            const bool fails = role == OperandRole::Keyword
                || operandFails(line.text, word, role, span, !command->splitsAtCommas());
            return fails ? Severity::Error : Severity::Warning;
        }
        return Severity::Warning;
    }

private:
    bool isCheckedLine(std::size_t index) const
    {
        const ReadLine &read = m_context.lines[index].read;
        if (read.kind != LineKind::Command || m_context.blocks.isAssembler(index))
            return false;
        // A line that is a ";" comment with "//" in it is the command ";", reported with the
        // line's flags.
        return !(read.flags & SemicolonNotComment)
            || read.code.begin != read.marker(SemicolonNotComment).begin;
    }

    void checkCommand(std::size_t index, Findings &findings)
    {
        const ScriptLine &line = m_context.lines[index];
        const LineRef at = lineRef(m_context, index);
        const ReadLine &read = line.read;
        const std::string_view wordText = view(line.text, read.word);
        const std::string word = toLowerAscii(wordText);
        const CommandSet::Command *command = m_context.commands.find(word);
        if (!command) {
            reportUnknownCommand(at, line, wordText, word, findings);
            return;
        }
        const std::string name = shownName(wordText);
        const bool maxOne = !command->splitsAtCommas();
        std::vector<Span> &operands = m_operands;
        commandOperands(line.text, meantOperands(line.text, read), *command, operands);
        const int count = static_cast<int>(operands.size());
        const auto roleAt = [&](int i) { return operandRole(word, i, count); };

        if ((word == "else" || word == "endif") && count > 0) {
            Diagnostic &finding = findings.report(
                at, read.operands, Severity::Error, codes::elseEndifWithText,
                translated("{0} 必须单独占一行：跳过 IF 块时引擎找不到写成这样的 {0}", {name}));
            if (const auto opener = m_context.blocks.openingIf(index)) {
                const ScriptLine &ifLine = m_context.lines[*opener];
                finding.related.push_back(
                    {rangeOf({{}, ifLine.text, static_cast<int>(*opener), ifLine.read.word}),
                     translated("跳过这个 IF 块时找不到这个 {0}", {name})});
            }
            return;
        }
        switch (countFit(*command, count)) {
        case CountFit::Fits:
            break;
        case CountFit::Ignored:
            findings.report(at, read.operands, Severity::Info, codes::ignoredOperands,
                            translated("{0} 不带操作数：其后的文字被忽略", {name}));
            break;
        case CountFit::Wrong:
            findings.report(
                at, read.operands.empty() ? read.word : read.operands, Severity::Error,
                codes::operandCount,
                translated("{0} 的操作数个数应为 {1}，这里是 {2} 个：执行时出错",
                           {name, countText(*command->syntaxCounts | command->engineCounts),
                            std::to_string(count)}));
            break;
        }
        // A register written in another case as the destination draws a warning that says the
        // command reports success, which holds only where no other operand fails and the source
        // is a value. Everything else a destination draws stands on its own: a name the engine
        // computes, one MOV and POP do not create, a [memory] operand read like any value.
        bool heldDestination = false;
        if (count > 0 && roleAt(0) == OperandRole::Destination
            && !checkComputedName(at, line.text, name, operands[0], findings)
            && !checkUncreatableName(at, line.text, word, name, operands[0], findings)) {
            heldDestination = destinationRegisterCase(view(line.text, operands[0]));
            if (!heldDestination)
                checkOperand(at, line, word, name, operands[0], OperandRole::Destination, maxOne,
                             findings);
        }
        const bool sourceIsExpression = count >= 2 && isExpression(view(line.text, operands[1]));
        bool othersFail = false;
        for (int i = 0; i < count; ++i) {
            if (roleAt(i) != OperandRole::Destination)
                othersFail = othersFail
                    || operandFails(line.text, word, roleAt(i),
                                    operands[static_cast<std::size_t>(i)], maxOne);
        }
        const bool restSound = !othersFail && (count < 2 || sourceIsExpression);
        // Where the others fail through one finding, its fix brings the warning up: the fix
        // lowers the destination too.
        const bool fixAlong = heldDestination && !restSound && sourceIsExpression;
        Findings others;
        for (int i = 0; i < count; ++i) {
            if (roleAt(i) != OperandRole::Destination)
                checkOperand(at, line, word, name, operands[static_cast<std::size_t>(i)], roleAt(i),
                             maxOne, fixAlong ? others : findings);
        }
        if (heldDestination && restSound)
            checkOperand(at, line, word, name, operands[0], OperandRole::Destination, maxOne,
                         findings);
        if (fixAlong) {
            std::vector<Diagnostic> found = others.take();
            if (found.size() == 1)
                fixDestinationToo(at, line.text, operands[0], found.front(), findings);
            for (Diagnostic &finding : found)
                findings.append(std::move(finding));
        }
        if (count == 0 && roleAt(0) == OperandRole::Label && word != "eob" && word != "eoe")
            findings.report(at, read.word, Severity::Error, codes::jumpWithoutLabel,
                            translated("{0} 缺少标签：执行时出错", {name}));
    }

    // The register case of the destination, lowered by the one fix of the other operands'
    // only finding.
    static void fixDestinationToo(LineRef at, std::string_view line, Span destination,
                                  Diagnostic &other, Findings &findings)
    {
        if (other.fixes.size() != 1)
            return;
        const std::string_view text = view(line, destination);
        const std::string lower = toLowerAscii(text);
        Fix &fix = other.fixes.front();
        fix.title = translated("{0}，并把{1}{2}",
                               {fix.title, quoted(text), translated("改为 {0}", {lower})});
        fix.edits.insert(fix.edits.begin(),
                         {{{},
                           at.number,
                           findings.column(at, destination.begin),
                           findings.column(at, destination.end)},
                          lower});
    }

    void checkOperand(LineRef at, const ScriptLine &line, const std::string &word,
                      const std::string &name, Span span, OperandRole role, bool maxOne,
                      Findings &findings)
    {
        const std::string_view text = view(line.text, span);
        if (text.empty())
            return;
        if (readsQuotes(role) && checkTypographicQuotes(at, line, span, findings))
            return;
        if (isUnclosedString(text)) {
            findings.report(at, span, Severity::Error, codes::unclosedString,
                            translated("字符串缺少结尾的双引号：执行时出错"));
            return;
        }
        if (isGluedOperand(text, maxOne)) {
            const bool fails = mustBeRead(role);
            findings.report(
                at, span, fails ? Severity::Error : Severity::Warning, codes::singleOperandComma,
                fails ? translated(
                    "{0} 只有一个操作数，不按逗号拆分：{1}整个作为一个操作数，执行时出错",
                    {name, quoted(text)})
                      : translated("{0} 只有一个操作数，不按逗号拆分：{1}整个作为一个操作数",
                                   {name, quoted(text)}));
            return;
        }
        if (isByteString(text)) {
            checkByteString(at, line, word, name, span, findings);
            return;
        }
        switch (role) {
        case OperandRole::Label:
            if (!checkComputedName(at, line.text, name, span, findings))
                checkLabel(at, span, text, name, findings);
            break;
        case OperandRole::Keyword:
            checkKeywordCase(at, span, text, word, findings);
            if (const auto keyword = quotedKeyword(text, word)) {
                // The quoted STRICT only restores less strictly; every other one fails.
                const bool rbp = word == "rbp";
                addFix(
                    findings.report(
                        at, span, rbp ? Severity::Warning : Severity::Error, codes::quotedKeyword,
                        rbp ? translated("关键字操作数不能加引号：引擎自己给关键字加引号，{0}永远"
                                         "不匹配，应写 {1}",
                                         {quoted(text), *keyword})
                            : translated("关键字操作数不能加引号：引擎自己给关键字加引号，{0}永远"
                                         "不匹配，执行时出错，应写 {1}",
                                         {quoted(text), *keyword})),
                    *keyword, translated("去掉引号"),
                    // The quoted STRICT quietly restores without it: the line works.
                    rbp ? Applicability::Suggestion : Applicability::Certain);
            }
            break;
        case OperandRole::Destination:
            if (text.front() == '[') {
                checkValue(at, line.text, span, findings);
            } else if (destinationRegisterCase(text)) {
                const std::string lower = toLowerAscii(text);
                addFix(findings.report(at, span, Severity::Warning, codes::registerCase,
                                       translated("寄存器名必须小写：{0} 到{1}报告成功，但寄存器"
                                                  "不变（应写 {2}）",
                                                  {name, quoted(text), lower})),
                       lower, translated("改为 {0}", {lower}), Applicability::Certain);
            }
            break;
        case OperandRole::Value:
        case OperandRole::Text:
            checkValue(at, line.text, span, findings);
            break;
        case OperandRole::Literal:
            checkLiteral(at, line.text, name, span, findings);
            break;
        case OperandRole::Declared:
            // Since operators came in, VAR computes a name that holds one ("var ->>EP").
            if (word == "var")
                checkComputedName(at, line.text, name, span, findings);
            break;
        case OperandRole::Other:
            // BPHWS takes its mode in lower case only.
            if (word == "bphws" && isBphwsModeOperand(text)) {
                Diagnostic &finding = findings.report(
                    at, span, Severity::Error, codes::bphwsMode,
                    translated("BPHWS 的方式只能是 \"r\"、\"w\" 或 \"x\"（小写）：{0}执行时出错",
                               {quoted(text)}));
                const std::string lower = toLowerAscii(text);
                if (isBphwsMode(lower))
                    addFix(finding, lower, translated("改为 {0}", {lower}), Applicability::Certain);
            }
            break;
        }
    }

    // Roles whose operand may be meant as a string, so that typographic quotes fail it.
    static bool readsQuotes(OperandRole role)
    {
        return role == OperandRole::Value || role == OperandRole::Text
            || role == OperandRole::Literal || role == OperandRole::Other;
    }

    // BPHWS's mode as a quoted word other than "r", "w" and "x".
    static bool isBphwsModeOperand(std::string_view text)
    {
        return isQuotedWhole(text) && !isBphwsMode(text);
    }

    // A register written in another case as a MOV or POP destination, which the engine reports
    // as done and leaves alone; "Eax" happens to reach the register, other spellings never do.
    bool destinationRegisterCase(std::string_view text) const
    {
        if (!isRegisterInAnyCase(text) || isRegister(text) || m_context.mayBeVariable(text))
            return false;
        const bool capitalised = std::all_of(text.begin() + 1, text.end(), [](char c) {
            return !std::isupper(static_cast<unsigned char>(c));
        });
        return !capitalised || text.substr(1) == "ip";
    }

    // A name or a jump target that the engine computes because it holds an operator: a
    // character whose code page 936 bytes hold one, or a part that is no value ("var ->>EP").
    // Whether the operand holds an operator at all, so that nothing more is said of it as a
    // name.
    bool checkComputedName(LineRef at, std::string_view line, const std::string &name, Span span,
                           Findings &findings)
    {
        const std::string_view text = view(line, span);
        if (text.front() == '"' || text.front() == '[' || !holdsOperator(text))
            return false;
        if (reportOperatorCharacter(at, line, span, findings))
            return true;
        if (const auto piece = noValuePiece(line, span))
            findings.report(
                at, *piece, Severity::Error, codes::notAValue,
                translated("{0} 的操作数含有运算符，引擎先计算它：{1}不是值，执行时出错",
                           {name, quoted(view(line, *piece))}));
        return true;
    }

    // A MOV or POP destination that is no variable and that neither command creates, as its
    // first byte is below "A" (compared unsigned): a digit, $, @, ! or another ASCII sign. MOV
    // fails; POP adds 4 to esp and reports success, and the value is lost. A flag and the
    // engine's own $ variables are no such names. Whether there is one.
    bool checkUncreatableName(LineRef at, std::string_view line, const std::string &word,
                              const std::string &name, Span span, Findings &findings) const
    {
        const std::string_view text = view(line, span);
        if (!isUncreatableName(text))
            return false;
        const bool pop = word == "pop";
        findings.report(
            at, span, pop ? Severity::Warning : Severity::Error, codes::uncreatableName,
            pop ? translated("{0} 只创建首字节不小于 A（0x41）的变量名：{1}不是已有的变量，{0} 让 "
                             "esp 加 4 并报告成功，却不创建它",
                             {name, quoted(text)})
                : translated("{0} 只创建首字节不小于 A（0x41）的变量名：{1}不是已有的变量，{0} "
                             "创建不了它，执行时出错",
                             {name, quoted(text)}));
        return true;
    }

    bool isUncreatableName(std::string_view text) const
    {
        return !text.empty() && static_cast<unsigned char>(text.front()) < 'A' && !isFlag(text)
            && !isUnclosedString(text) && !isByteString(text) && !holdsOperator(text)
            && !m_context.mayBeVariable(text);
    }

    // The first character outside strings whose code page 936 bytes hold an operator: the
    // engine splits the operand there. Whether there was one.
    bool reportOperatorCharacter(LineRef at, std::string_view line, Span span, Findings &findings)
    {
        const std::string_view text = view(line, span);
        const Span character = operatorCharacter(text);
        if (character.empty())
            return false;
        const char byte = operatorByteOf(characterAt(text, character.begin).c);
        findings.report(
            at, {span.begin + character.begin, span.begin + character.end}, Severity::Error,
            codes::operatorInCharacter,
            translated("{0}在代码页 936 中的第二个字节是运算符 {1}（{2}）：引擎在这里"
                       "拆开{3}计算，执行时出错",
                       {quoted(text.substr(character.begin, character.size())),
                        std::string(1, byte), byte == '^' ? "5E" : "7C", quoted(text)}));
        return true;
    }

    // Quotes typed in a word processor, in code page 1252 or as UTF-8, where a string belongs.
    bool checkTypographicQuotes(LineRef at, const ScriptLine &line, Span span, Findings &findings)
    {
        if (!mayOpenTypographicQuotes(view(line.text, span)))
            return false;
        auto quotes = findTypographicQuotes(view(line.text, span));
        // Such quotes shield no comma, so the string may run on through the operands after.
        const Span rest {span.begin, meantOperands(line.text, line.read).end};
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
        std::string fixed;
        if (quotes->pairClear) {
            fixed = quotes->openingText;
            fixed += text.substr(quotes->opening.end, quotes->closing.begin - quotes->opening.end);
            fixed += quotes->closingText;
        }
        Diagnostic &finding = findings.report(at, span, Severity::Error, codes::typographicQuotes,
                                              typographicQuotesMessage(*quotes, fixed));
        if (quotes->pairClear) {
            const auto range = [&](Span part) {
                return SourceRange {{},
                                    at.number,
                                    findings.column(at, span.begin + part.begin),
                                    findings.column(at, span.begin + part.end)};
            };
            std::vector<TextEdit> edits {{range(quotes->opening), quotes->openingText}};
            if (!quotes->closing.empty() || !quotes->closingText.empty())
                edits.push_back({range(quotes->closing), quotes->closingText});
            finding.fixes.push_back(
                {translated("改为直双引号"), std::move(edits), Applicability::Certain});
        }
        return true;
    }

    // fixed: the operand with straight quotes, empty where the pair is not clear.
    static std::string typographicQuotesMessage(const TypographicQuotes &quotes,
                                                const std::string &fixed)
    {
        const std::string shown = escapeForDisplay(fixed);
        switch (quotes.form) {
        case QuoteForm::CodePage1252:
            return fixed.empty()
                ? translated("操作数以代码页 1252 的弯引号（字节 93、94）开头，GBK 把它读成了别的"
                             "字符：引擎只认直双引号 \"，这个操作数不是字符串，执行时出错")
                : translated("操作数以代码页 1252 的弯引号（字节 93、94）开头，GBK 把它读成了别的"
                             "字符：引擎只认直双引号 \"，这个操作数不是字符串，执行时出错（应写 "
                             "{0}）",
                             {shown});
        case QuoteForm::Utf8:
            return fixed.empty()
                ? translated("操作数以 UTF-8 写成的弯引号（字节 E2 80 9C、E2 80 9D）开头，GBK 把"
                             "它读成了别的字符：引擎只认直双引号 \"，这个操作数不是字符串，执行时"
                             "出错")
                : translated("操作数以 UTF-8 写成的弯引号（字节 E2 80 9C、E2 80 9D）开头，GBK 把"
                             "它读成了别的字符：引擎只认直双引号 \"，这个操作数不是字符串，执行时"
                             "出错（应写 {0}）",
                             {shown});
        case QuoteForm::Utf8Single:
            return fixed.empty()
                ? translated("操作数以 UTF-8 写成的单弯引号（字节 E2 80 98、E2 80 99）开头，GBK "
                             "把它读成了别的字符：引擎只认直双引号 \"，这个操作数不是字符串，执行"
                             "时出错")
                : translated("操作数以 UTF-8 写成的单弯引号（字节 E2 80 98、E2 80 99）开头，GBK "
                             "把它读成了别的字符：引擎只认直双引号 \"，这个操作数不是字符串，执行"
                             "时出错（应写 {0}）",
                             {shown});
        case QuoteForm::Typographic:
            break;
        }
        return fixed.empty()
            ? translated(
                "操作数以弯引号开头：引擎只认直双引号 \"，这个操作数不是字符串，执行时出错")
            : translated("操作数以弯引号开头：引擎只认直双引号 \"，这个操作数不是字符串，执行时出错"
                         "（应写 {0}）",
                         {shown});
    }

    void checkKeywordCase(LineRef at, Span span, std::string_view text, const std::string &word,
                          Findings &findings)
    {
        const auto keyword = keywordInCase(text, word);
        if (!keyword || *keyword == text)
            return;
        if (word == "gpi")
            addFix(findings.report(at, span, Severity::Error, codes::keywordCase,
                                   translated("GPI 的关键字区分大小写，必须写作 {0}：{1}执行时出错",
                                              {*keyword, quoted(text)})),
                   *keyword, translated("改为 {0}", {*keyword}), Applicability::Certain);
        else
            addFix(findings.report(at, span, Severity::Warning, codes::keywordCase,
                                   translated("RBP 的 STRICT 必须大写：写成{0}时引擎不删除现有断点"
                                              "就恢复",
                                              {quoted(text)})),
                   *keyword, translated("改为 {0}", {*keyword}), Applicability::Suggestion);
    }

    void reportUnknownCommand(LineRef at, const ScriptLine &line, std::string_view written,
                              const std::string &word, Findings &findings)
    {
        const std::string *nearest = nearestCommand(word);
        if (nearest && !fitsCommand(line, *nearest))
            nearest = nullptr;
        if (!nearest) {
            findings.report(at, line.read.word, Severity::Error, codes::unknownCommand,
                            translated("未知命令{0}：执行到此行时引擎报错“No such command”",
                                       {quoted(written)}));
            return;
        }
        const std::string replacement = inWritersCase(*nearest, written);
        addFix(findings.report(at, line.read.word, Severity::Error, codes::unknownCommand,
                               translated("未知命令{0}：执行到此行时引擎报错“No such command”；"
                                          "是否想写 {1}？",
                                          {quoted(written), toUpperAscii(*nearest)})),
               replacement, translated("改为 {0}", {replacement}), Applicability::Suggestion);
    }

    // Whether the line would be sound with the command `lower` in place of its word: that
    // command takes so many operands, and each of them, as the line is read, is what the
    // command reads there, drawing no finding. A command name near in spelling but taking
    // other operands is no fix.
    bool fitsCommand(const ScriptLine &line, const std::string &lower) const
    {
        const CommandSet::Command *command = m_context.commands.find(lower);
        if (!command)
            return false;
        std::vector<Span> operands;
        commandOperands(line.text, line.read.operands, *command, operands);
        const int count = static_cast<int>(operands.size());
        if (countFit(*command, count) != CountFit::Fits)
            return false;
        if (count == 0 && operandRole(lower, 0) == OperandRole::Label && lower != "eob"
            && lower != "eoe")
            return false;
        for (int i = 0; i < count; ++i) {
            const Span span = operands[static_cast<std::size_t>(i)];
            const std::string_view text = view(line.text, span);
            const OperandRole role = operandRole(lower, i, count);
            // Assembler text makes no sound line, whatever it draws.
            if (!text.empty()
                && (!isExpression(text)
                    || operandFails(line.text, lower, role, span, !command->splitsAtCommas())
                    || operandWarns(line.text, lower, role, span)))
                return false;
        }
        return true;
    }

    // Whether the operand draws an error as the line stands: what checkOperand reports at
    // that level.
    bool operandFails(std::string_view line, const std::string &word, OperandRole role, Span span,
                      bool maxOne) const
    {
        const std::string_view text = view(line, span);
        if (text.empty())
            return false;
        if (readsQuotes(role) && findTypographicQuotes(text))
            return true;
        if (isUnclosedString(text))
            return true;
        if (isGluedOperand(text, maxOne))
            return mustBeRead(role);
        if (isByteString(text))
            return rejectsBadPattern(word) && byteStringFault(text.substr(1, text.size() - 2));
        switch (role) {
        case OperandRole::Label:
            return computedNameFails(line, span) || isMissingTarget(text);
        case OperandRole::Keyword:
            return (word == "gpi" && keywordInCase(text, word).value_or(std::string(text)) != text)
                || (word != "rbp" && quotedKeyword(text, word));
        case OperandRole::Destination:
            if (text.front() == '[')
                return valueFails(line, span);
            return computedNameFails(line, span) || (word != "pop" && isUncreatableName(text));
        case OperandRole::Value:
        case OperandRole::Text:
            return valueFails(line, span);
        case OperandRole::Literal:
            return literalFails(line, span);
        case OperandRole::Declared:
            return word == "var" && computedNameFails(line, span);
        case OperandRole::Other:
            return word == "bphws" && isBphwsModeOperand(text);
        }
        return false;
    }

    // Whether the operand draws a warning or information where it fails nowhere: a register
    // destination in another case, a leading [memory], RBP's STRICT in another case or quoted.
    bool operandWarns(std::string_view line, const std::string &word, OperandRole role,
                      Span span) const
    {
        const std::string_view text = view(line, span);
        switch (role) {
        case OperandRole::Destination:
            if (text.front() == '[')
                return memoryFirst(line, span).has_value();
            return destinationRegisterCase(text) || (word == "pop" && isUncreatableName(text));
        case OperandRole::Value:
        case OperandRole::Text:
            return isExpression(text) && memoryFirst(line, span);
        case OperandRole::Keyword:
            return word == "rbp"
                && (quotedKeyword(text, word)
                    || keywordInCase(text, word).value_or(std::string(text)) != text);
        default:
            return false;
        }
    }

    // Whether a name or target that holds an operator fails as the engine computes it.
    bool computedNameFails(std::string_view line, Span span) const
    {
        const std::string_view text = view(line, span);
        if (text.front() == '"' || text.front() == '[' || !holdsOperator(text))
            return false;
        return !operatorCharacter(text).empty() || noValuePiece(line, span).has_value();
    }

    // The one command name nearest to an unknown word, letter case aside; nullptr when none
    // is near enough or two are equally near.
    const std::string *nearestCommand(const std::string &word)
    {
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
            for (const CatalogueCommand &entry : m_context.commands.catalogue())
                add(trimmed(entry.name));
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

    // The label to suggest for a missing target, where the evidence is strong: the one label
    // that differs from it only in letter case, or else the only label within the distance,
    // which no other jump of the script goes to (a label jumped to is most likely not the one
    // meant). nullptr otherwise.
    const Place *nearestLabel(std::string_view target)
    {
        if (!m_labelNames) {
            for (const std::string_view label : m_context.labelOrder) {
                if (isPlainName(label))
                    m_labelList.push_back(label);
            }
            m_labelNames.emplace(m_labelList);
        }
        const auto inCase = m_labelNames->within(target, 0, 2);
        if (inCase.size() == 1)
            return &m_context.labels.find(m_labelList[inCase.front()])->second;
        if (!inCase.empty())
            return nullptr;
        const auto near = m_labelNames->within(target, suggestionDistance(target), 2);
        if (near.size() == 1 && !isJumpTarget(m_labelList[near.front()]))
            return &m_context.labels.find(m_labelList[near.front()])->second;
        return nullptr;
    }

    // Whether a jump of the script names the label as written.
    bool isJumpTarget(std::string_view label)
    {
        if (!m_jumpTargets)
            collectJumpTargets();
        return m_jumpTargets->contains(label);
    }

    // The targets of the script's jumps, as written.
    void collectJumpTargets()
    {
        m_jumpTargets.emplace();
        std::vector<Span> operands;
        for (std::size_t i = 0; i < m_context.lines.size(); ++i) {
            const ScriptLine &line = m_context.lines[i];
            if (line.read.kind != LineKind::Command || m_context.blocks.isAssembler(i))
                continue;
            const std::string word = toLowerAscii(view(line.text, line.read.word));
            const CommandSet::Command *command = m_context.commands.find(word);
            if (!command)
                continue;
            splitOperands(line.text, line.read.operands, !command->splitsAtCommas(), operands);
            for (std::size_t n = 0; n < operands.size(); ++n) {
                if (operandRole(word, static_cast<int>(n)) == OperandRole::Label)
                    m_jumpTargets->insert(view(line.text, operands[n]));
            }
        }
    }

    // Whether a jump target, looked up whole, names no label the script or its #inc files may
    // hold.
    bool isMissingTarget(std::string_view text) const
    {
        return isLiteralTarget(text) && !m_context.labels.contains(text)
            && !m_context.isDeclared(text) && !m_context.maybeLabels.contains(text)
            && !m_context.includesUnknown;
    }

    void checkLabel(LineRef at, Span span, std::string_view text, const std::string &name,
                    Findings &findings)
    {
        if (!isMissingTarget(text))
            return;
        if (!isPlainName(text)) {
            findings.report(at, span, Severity::Error, codes::missingLabel,
                            translated("{0} 的目标是整段文字{1}（空白和方括号也算在内），本脚本没有"
                                       "这个标签：跳转时引擎报错",
                                       {name, quoted(text)}));
            return;
        }
        const Place *nearest = nearestLabel(text);
        if (!nearest) {
            findings.report(at, span, Severity::Error, codes::missingLabel,
                            translated("{0} 的目标{1}不是本脚本的标签：跳转时引擎报错（标签区分大小"
                                       "写）",
                                       {name, quoted(text)}));
            return;
        }
        const std::string_view label = view(nearest->text, nearest->span);
        Diagnostic &finding =
            findings.report(at, span, Severity::Error, codes::missingLabel,
                            translated("{0} 的目标{1}不是本脚本的标签：跳转时引擎报错（标签区分大小"
                                       "写）；是否想写{2}？",
                                       {name, quoted(text), quoted(label)}));
        addFix(finding, std::string(label), translated("改为{0}", {quoted(label)}),
               Applicability::Suggestion);
        finding.related.push_back(
            {rangeOf(*nearest), translated("标签{0}的定义", {quoted(label)})});
    }

    void checkByteString(LineRef at, const ScriptLine &line, const std::string &word,
                         const std::string &name, Span span, Findings &findings)
    {
        const std::string_view digits = view(line.text, {span.begin + 1, span.end - 1});
        const auto fault = byteStringFault(digits);
        if (!fault)
            return;
        const bool rejects = rejectsBadPattern(word);
        const Severity level = rejects ? Severity::Error : Severity::Warning;
        if (fault->empty()) {
            findings.report(
                at, span, level, codes::badByteString,
                rejects ? translated("字节串的数字个数为奇数：{0} 拒绝它，执行时出错", {name})
                        : translated("字节串的数字个数为奇数：引擎不按字节串读取它"));
            return;
        }
        const std::string character = quoted(view(digits, *fault));
        findings.report(at, span, level, codes::badByteString,
                        rejects ? translated("字节串含有既非十六进制数字也非 ? 的字符{0}：{1} 拒绝"
                                             "它，执行时出错",
                                             {character, name})
                                : translated("字节串含有既非十六进制数字也非 ? 的字符{0}：引擎不按"
                                             "字节串读取它",
                                             {character}));
    }

    // Terms of an evaluated operand: characters that hold an operator, parts that are no
    // value, upper-case registers, prefixed or suffixed hex, and a leading [memory] before
    // + - * /.
    void checkValue(LineRef at, std::string_view text, Span span, Findings &findings)
    {
        // From its first to its last quote an operand is one string, whatever lies between.
        if (isQuotedWhole(view(text, span)))
            return;
        if (reportOperatorCharacter(at, text, span, findings))
            return;
        if (const auto piece = noValuePiece(text, span)) {
            reportNoValue(at, text, *piece, findings);
            return;
        }
        if (!isExpression(view(text, span)))
            return;
        if (const auto memory = memoryFirst(text, span))
            findings.report(at, *memory, Severity::Warning, codes::memoryFirst,
                            translated("表达式以 [内存] 开头时，引擎把那里的 8 个字节读作浮点数："
                                       "请把 [...] 放到后面，或先存入变量"));
        forEachTerm(text, span,
                    [&](Span term) { checkTerm(at, term, view(text, term), findings); });
    }

    bool valueFails(std::string_view text, Span span) const
    {
        if (isQuotedWhole(view(text, span)))
            return false;
        if (!operatorCharacter(view(text, span)).empty() || noValuePiece(text, span))
            return true;
        if (!isExpression(view(text, span)))
            return false;
        bool fails = false;
        forEachTerm(text, span, [&](Span term) {
            fails = fails || termFault(view(text, term)) != TermFault::None;
        });
        return fails;
    }

    void reportNoValue(LineRef at, std::string_view text, Span piece, Findings &findings)
    {
        findings.report(
            at, piece, Severity::Error, codes::notAValue,
            translated("{0}不是值：既非数、字符串、变量、寄存器，也非 [内存]，执行时出错",
                       {quoted(view(text, piece))}));
    }

    // An operand the command takes as written, one term: a string, a byte string, [memory], or
    // a name or number, which is checked as a term.
    void checkLiteral(LineRef at, std::string_view text, const std::string &name, Span span,
                      Findings &findings)
    {
        const std::string_view operand = view(text, span);
        if (isQuotedWhole(operand) || m_context.mayBeVariable(operand))
            return;
        if (operand.front() == '[' && operand.back() == ']') {
            checkValue(at, text, span, findings);
            return;
        }
        if (nameEnd(operand, 0) == operand.size()) {
            checkTerm(at, span, operand, findings);
            return;
        }
        if (!noValuePart(text, span, false))
            return;
        if (isComputed(text, span))
            findings.report(at, span, Severity::Error, codes::notAValue,
                            translated("{0} 不计算操作数：{1}既非数、字符串、变量、寄存器，也非 [内"
                                       "存]，执行时出错",
                                       {name, quoted(operand)}));
        else
            reportNoValue(at, text, span, findings);
    }

    bool literalFails(std::string_view text, Span span) const
    {
        const std::string_view operand = view(text, span);
        if (isQuotedWhole(operand) || m_context.mayBeVariable(operand))
            return false;
        if (operand.front() == '[' && operand.back() == ']')
            return valueFails(text, span);
        if (nameEnd(operand, 0) == operand.size())
            return termFault(operand) != TermFault::None;
        return noValuePart(text, span, false).has_value();
    }

    // A part of an evaluated operand, between operators, that holds two words side by side or
    // a character no value has (assembler text such as "dword ptr ds:[esi]"); quotes and
    // brackets are passed over whole. A declared name may hold any of them. Where operators
    // split the operand, also a name that is no variable, register, flag or number.
    std::optional<Span> noValuePiece(std::string_view text, Span span) const
    {
        const bool computed = isComputed(text, span);
        std::size_t begin = span.begin;
        int depth = 0;
        for (std::size_t i = span.begin; i < span.end; ++i) {
            const char c = text[i];
            if (c == '"' || c == '#') {
                const std::size_t close = text.find(c, i + 1);
                if (close == std::string_view::npos || close >= span.end)
                    return std::nullopt;
                i = close;
            } else if (c == '[') {
                ++depth;
            } else if (c == ']') {
                --depth;
            } else if (depth == 0 && isOperatorChar(c)) {
                if (const auto piece = noValuePart(text, {begin, i}, computed))
                    return piece;
                begin = i + 1;
            }
        }
        return noValuePart(text, {begin, span.end}, computed);
    }

    // One such part, trimmed, if it is no value; with namesKnown, a name that is nothing the
    // engine reads is none either.
    std::optional<Span> noValuePart(std::string_view text, Span piece, bool namesKnown) const
    {
        while (piece.begin < piece.end && isBlank(text[piece.begin]))
            ++piece.begin;
        while (piece.end > piece.begin && isBlank(text[piece.end - 1]))
            --piece.end;
        const std::string_view part = view(text, piece);
        if (part.empty() || m_context.mayBeVariable(part) || isRegisterInAnyCase(part))
            return std::nullopt;
        if (namesKnown && isPlainName(part) && !isFlag(part) && !isHexDigits(part)
            && !std::all_of(part.begin(), part.end(),
                            [](char c) { return (c >= '0' && c <= '9') || c == '.'; }))
            return piece;
        bool blank = false;
        for (std::size_t i = 0; i < part.size(); ++i) {
            const char c = part[i];
            if (c == '"' || c == '#' || c == '[') {
                const std::size_t close = part.find(c == '[' ? ']' : c, i + 1);
                if (close == std::string_view::npos)
                    return std::nullopt;
                i = close;
            } else if (isBlank(c)) {
                blank = true;
                continue;
            } else if (!isNameByte(c) && c != '!' && c != ']') {
                return piece;
            } else if (blank) {
                return piece;
            }
            blank = false;
        }
        return std::nullopt;
    }

    TermFault termFault(std::string_view term) const
    {
        if (m_context.isDeclared(term))
            return TermFault::None;
        if (isRegisterInAnyCase(term) && !isRegister(term) && !m_context.mayBeVariable(term))
            return TermFault::RegisterCase;
        return hexLiteralDigits(term).empty() ? TermFault::None : TermFault::HexPrefix;
    }

    void checkTerm(LineRef at, Span span, std::string_view term, Findings &findings)
    {
        switch (termFault(term)) {
        case TermFault::None:
            return;
        case TermFault::RegisterCase: {
            const std::string lower = toLowerAscii(term);
            addFix(findings.report(
                       at, span, Severity::Error, codes::registerCase,
                       translated("寄存器名必须小写：引擎读不到{0}，执行时出错（应写 {1}）",
                                  {quoted(term), lower})),
                   lower, translated("改为 {0}", {lower}), Applicability::Certain);
            return;
        }
        case TermFault::HexPrefix: {
            // Digits that start with a letter would read as a name.
            std::string number(hexLiteralDigits(term));
            if (!std::isdigit(static_cast<unsigned char>(number.front())))
                number.insert(0, "0");
            addFix(
                findings.report(at, span, Severity::Error, codes::hexPrefix,
                                translated("{0}不是有效的数：数默认为十六进制，不带前缀或后缀，执"
                                           "行时出错，应写 {1}",
                                           {quoted(term), number})),
                number, translated("改为 {0}", {number}), Applicability::Certain);
            return;
        }
        }
    }

    const AnalysisContext &m_context;
    std::vector<Span> m_operands;
    // Lower case, with their byte sets; built on first need.
    std::vector<std::pair<std::string, std::uint64_t>> m_commandNames;
    std::unordered_map<std::string, const std::string *> m_nearestCommands; // by unknown word
    // The script's labels that a jump can name, and an index of them; built on first need.
    std::vector<std::string_view> m_labelList;
    std::optional<NearNames> m_labelNames;
    std::optional<std::unordered_set<std::string_view>> m_jumpTargets; // on first need
};

} // namespace

void commands(const AnalysisContext &context, Findings &findings)
{
    CommandCheck(context).run(findings);
}

std::optional<Severity> keptCommentLevel(const AnalysisContext &context, std::size_t line,
                                         std::size_t marker)
{
    return CommandCheck(context).keptCommentLevel(line, marker);
}

} // namespace quorvane::language::checks
