#include "checks.h"

#include "check_support.h"
#include "language/display_text.h"
#include "language/language_rules.h"
#include "language/nearest_name.h"
#include "language/typographic_quotes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <iterator>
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
            const ScriptLine &line = m_context.lines[i];
            if (line.read.kind == LineKind::Command && !m_context.blocks.isAssembler(i))
                checkCommand(lineRef(m_context, i), line, findings);
        }
    }

private:
    void checkCommand(LineRef at, const ScriptLine &line, Findings &findings)
    {
        const ReadLine &read = line.read;
        const std::string_view wordText = view(line.text, read.word);
        if (read.flags & SemicolonNotComment
            && read.code.begin == read.marker(SemicolonNotComment).begin)
            return; // reported with the flags
        const std::string word = toLowerAscii(wordText);
        const CommandSet::Command *command = m_context.commands.find(word);
        if (!command) {
            reportUnknownCommand(at, read.word, wordText, word, findings);
            return;
        }
        const std::string name = shownName(wordText);
        const OperandCountMask engine = command->engineCounts;
        const bool maxOne = !command->splitsAtCommas();
        // One buffer for every line: a line tried by soundWithWord() is checked only before
        // its own line has split its operands.
        std::vector<Span> &operands = m_operands;
        splitOperands(line.text, read.operands, maxOne, operands);
        while (operands.size() > 1 && operands.back().empty())
            operands.pop_back();
        const int count = static_cast<int>(operands.size());

        if ((word == "else" || word == "endif") && count > 0) {
            Diagnostic &finding =
                findings.report(at, read.operands, Severity::Error, codes::elseEndifWithText,
                                name + " 必须单独占一行：跳过 IF 块时引擎找不到写成这样的 " + name);
            // Only a line of the script has a place in the blocks.
            if (line.text.data()
                == m_context.lines[static_cast<std::size_t>(at.number)].text.data())
                if (const auto opener =
                        m_context.blocks.openingIf(static_cast<std::size_t>(at.number))) {
                    const ScriptLine &ifLine = m_context.lines[*opener];
                    finding.related.push_back(
                        {rangeOf({{}, ifLine.text, static_cast<int>(*opener), ifLine.read.word}),
                         "跳过这个 IF 块时找不到这个 " + name});
                }
            return;
        }
        if (command->syntaxCounts) {
            const OperandCountMask syntax = *command->syntaxCounts;
            const bool allowed = (syntax & countBit(count)) || (engine & countBit(count));
            const bool emptySingle = count == 0 && ((syntax | engine) & countBit(1));
            const bool noOperands = syntax == countBit(0) && (engine == 0 || engine == countBit(0));
            if (noOperands && count > 0) {
                // The command runs as it would without the text.
                findings.report(at, read.operands, Severity::Info, codes::ignoredOperands,
                                name + " 不带操作数：其后的文字被忽略");
            } else if (!allowed && !emptySingle) {
                findings.report(at, read.operands.empty() ? read.word : read.operands,
                                Severity::Error, codes::operandCount,
                                name + " 的操作数个数应为 " + countText(syntax | engine)
                                    + "，这里是 " + std::to_string(count) + " 个：执行时出错");
            }
        }
        // A destination is looked at last: its warning says the command succeeds, which
        // holds only when the other operands are sound. What the others draw is found first,
        // on the line alone.
        Findings others;
        for (int i = 0; i < count; ++i) {
            if (operandRole(word, i) != OperandRole::Destination)
                checkOperand(at, line, word, name, operands[static_cast<std::size_t>(i)], i, maxOne,
                             others);
        }
        const bool sourceIsExpression = count >= 2 && isExpression(view(line.text, operands[1]));
        if (count > 0 && operandRole(word, 0) == OperandRole::Destination) {
            if (others.none() && (count < 2 || sourceIsExpression)) {
                findings.append(std::move(others));
                checkOperand(at, line, word, name, operands[0], 0, maxOne, findings);
            } else {
                std::vector<Diagnostic> found = others.take();
                if (found.size() == 1 && sourceIsExpression) {
                    std::vector<Diagnostic> more =
                        fixDestinationToo(at, line, word, name, operands[0], found.front());
                    found.insert(found.end(), std::make_move_iterator(more.begin()),
                                 std::make_move_iterator(more.end()));
                }
                for (Diagnostic &finding : found)
                    findings.append(std::move(finding));
            }
        } else {
            findings.append(std::move(others));
        }
        if (count == 0 && operandRole(word, 0) == OperandRole::Label && word != "eob"
            && word != "eoe")
            findings.report(at, read.word, Severity::Error, codes::jumpWithoutLabel,
                            name + " 缺少标签：执行时出错");
    }

    // The one finding among the other operands held back the destination's: a fix of it
    // would bring that finding up, so the fix takes the destination's fix along. The
    // destination's last finding is held back; any before it stand (what it returns).
    std::vector<Diagnostic> fixDestinationToo(LineRef at, const ScriptLine &line,
                                              const std::string &word, const std::string &name,
                                              Span destination, Diagnostic &other)
    {
        Findings destinationFindings;
        checkOperand(at, line, word, name, destination, 0, false, destinationFindings);
        std::vector<Diagnostic> found = destinationFindings.take();
        if (found.empty())
            return found;
        const Diagnostic held = std::move(found.back());
        found.pop_back();
        if (other.fixes.size() != 1 || held.fixes.size() != 1)
            return found;
        const Fix &heldFix = held.fixes.front();
        Fix &fix = other.fixes.front();
        fix.title += "，并把" + quoted(view(line.text, destination)) + heldFix.title;
        if (heldFix.applicability == Applicability::Suggestion)
            fix.applicability = Applicability::Suggestion;
        fix.edits.insert(fix.edits.begin(), heldFix.edits.begin(), heldFix.edits.end());
        return found;
    }

    void checkOperand(LineRef at, const ScriptLine &line, const std::string &word,
                      const std::string &name, Span span, int position, bool maxOne,
                      Findings &findings)
    {
        const std::string_view text = view(line.text, span);
        if (text.empty())
            return;
        const OperandRole role = operandRole(word, position);
        if ((role == OperandRole::Value || role == OperandRole::Other)
            && checkTypographicQuotes(at, line, span, findings))
            return;
        const std::size_t quotes = countQuotes(text);
        if (quotes % 2 == 1 && !isQuotedWhole(text)) {
            findings.report(at, span, Severity::Error, codes::unclosedString,
                            "字符串缺少结尾的双引号：执行时出错");
            return;
        }
        if (maxOne && hasBareComma(text) && !isQuotedWhole(text)) {
            const bool fails = role == OperandRole::Label || role == OperandRole::Value;
            findings.report(at, span, fails ? Severity::Error : Severity::Warning,
                            codes::singleOperandComma,
                            name + " 只有一个操作数，不按逗号拆分：" + quoted(text)
                                + "整个作为一个操作数" + (fails ? "，执行时出错" : ""));
            return;
        }
        if (text.size() >= 2 && text.front() == '#' && text.back() == '#') {
            checkByteString(at, line, word, name, span, findings);
            return;
        }
        switch (role) {
        case OperandRole::Label:
            checkLabel(at, span, text, name, findings);
            break;
        case OperandRole::Keyword:
            checkKeywordCase(at, span, text, word, findings);
            if (isQuotedWhole(text) && text.size() > 2
                && std::all_of(text.begin() + 1, text.end() - 1, [](char c) {
                       return std::isalnum(static_cast<unsigned char>(c));
                   })) {
                const std::string keyword =
                    keywordInCase(text.substr(1, text.size() - 2), word)
                        .value_or(std::string(text.substr(1, text.size() - 2)));
                // The quoted STRICT only restores less strictly; every other one fails.
                const bool rbp = word == "rbp";
                addFix(findings.report(at, span, rbp ? Severity::Warning : Severity::Error,
                                       codes::quotedKeyword,
                                       "关键字操作数不能加引号：引擎自己给关键字加引号，"
                                           + quoted(text) + "永远不匹配"
                                           + (rbp ? "" : "，执行时出错") + "，应写 " + keyword),
                       keyword, "去掉引号",
                       // The quoted STRICT quietly restores without it: the line works.
                       word == "rbp" ? Applicability::Suggestion : Applicability::Certain);
            }
            break;
        case OperandRole::Destination:
            if (text.front() == '[') {
                checkValue(at, line, span, findings);
            } else if (isRegisterInAnyCase(text) && !isRegister(text)
                       && !m_context.mayBeVariable(text)) {
                // "Eax" happens to reach the register; other spellings never do.
                const bool capitalised = std::all_of(text.begin() + 1, text.end(), [](char c) {
                    return !std::isupper(static_cast<unsigned char>(c));
                });
                if (!capitalised || text.substr(1) == "ip") {
                    const std::string lower = toLowerAscii(text);
                    addFix(findings.report(at, span, Severity::Warning, codes::registerCase,
                                           "寄存器名必须小写：" + name + " 到" + quoted(text)
                                               + "报告成功，但寄存器不变（应写 " + lower + "）"),
                           lower, "改为 " + lower, Applicability::Certain);
                }
            }
            break;
        case OperandRole::Value:
            checkValue(at, line, span, findings);
            break;
        case OperandRole::Declared:
            // Since operators came in, VAR computes a name that holds one ("var ->>EP").
            if (word == "var" && std::any_of(text.begin(), text.end(), isOperatorChar))
                if (const auto piece = noValuePiece(line.text, span, true))
                    findings.report(at, *piece, Severity::Error, codes::notAValue,
                                    "VAR 的操作数含有运算符，引擎先计算它："
                                        + quoted(view(line.text, *piece)) + "不是值，执行时出错");
            break;
        case OperandRole::Other:
            // BPHWS takes its mode in lower case only.
            if (word == "bphws" && position == 1 && isQuotedWhole(text) && text != "\"r\""
                && text != "\"w\"" && text != "\"x\"") {
                Diagnostic &finding =
                    findings.report(at, span, Severity::Error, codes::bphwsMode,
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
    bool checkTypographicQuotes(LineRef at, const ScriptLine &line, Span span, Findings &findings)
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
        Diagnostic &finding = findings.report(at, span, Severity::Error, codes::typographicQuotes,
                                              std::move(message));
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
            finding.fixes.push_back({"改为直双引号", std::move(edits), Applicability::Certain});
        }
        return true;
    }

    void checkKeywordCase(LineRef at, Span span, std::string_view text, const std::string &word,
                          Findings &findings)
    {
        const auto keyword = keywordInCase(text, word);
        if (!keyword || *keyword == text)
            return;
        if (word == "gpi")
            addFix(findings.report(at, span, Severity::Error, codes::keywordCase,
                                   "GPI 的关键字区分大小写，必须写作 " + *keyword + "："
                                       + quoted(text) + "执行时出错"),
                   *keyword, "改为 " + *keyword, Applicability::Certain);
        else
            addFix(findings.report(at, span, Severity::Warning, codes::keywordCase,
                                   "RBP 的 STRICT 必须大写：写成" + quoted(text)
                                       + "时引擎不删除现有断点就恢复"),
                   *keyword, "改为 " + *keyword, Applicability::Suggestion);
    }

    void reportUnknownCommand(LineRef at, Span span, std::string_view written,
                              const std::string &word, Findings &findings)
    {
        std::string message =
            "未知命令" + quoted(written) + "：执行到此行时引擎报错“No such command”";
        const std::string *nearest = nearestCommand(word);
        std::string replacement = nearest ? inWritersCase(*nearest, written) : std::string();
        if (nearest && !soundWithWord(at, span, replacement))
            nearest = nullptr;
        if (nearest)
            message += "；是否想写 " + toUpperAscii(*nearest) + "？";
        Diagnostic &finding =
            findings.report(at, span, Severity::Error, codes::unknownCommand, std::move(message));
        if (nearest)
            addFix(finding, replacement, "改为 " + replacement, Applicability::Suggestion);
    }

    // Whether the command line would draw no finding with another command word, its operands
    // all read as the engine reads them: a command name that is near in spelling but takes
    // other operands is no fix. The line so written is checked on its own, as a line of its
    // own; nothing of the script's lines changes.
    bool soundWithWord(LineRef at, Span word, std::string_view replacement)
    {
        const ScriptLine &original = m_context.lines[static_cast<std::size_t>(at.number)];
        std::string text(at.text);
        text.replace(word.begin, word.size(), replacement);
        const ScriptLine candidate {text, readLine(text, LineState::Normal)};
        if (candidate.read.kind != LineKind::Command || candidate.read.flags != original.read.flags)
            return false;
        const CommandSet::Command *command =
            m_context.commands.find(toLowerAscii(view(text, candidate.read.word)));
        std::vector<Span> operands;
        splitOperands(text, candidate.read.operands, command && !command->splitsAtCommas(),
                      operands);
        // Assembler text as an operand draws no finding, but makes no sound line either.
        if (!std::all_of(operands.begin(), operands.end(),
                         [&](Span operand) { return isExpression(view(text, operand)); }))
            return false;
        Findings tried;
        checkCommand({at.number, text}, candidate, tried);
        return tried.none();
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

    void checkLabel(LineRef at, Span span, std::string_view text, const std::string &name,
                    Findings &findings)
    {
        if (!isLiteralTarget(text) || m_context.labels.contains(text) || m_context.isDeclared(text)
            || m_context.maybeLabels.contains(text) || m_context.includesUnknown)
            return;
        if (!isPlainName(text)) {
            findings.report(at, span, Severity::Error, codes::missingLabel,
                            name + " 的目标是整段文字" + quoted(text)
                                + "（空白和方括号也算在内），本脚本没有这个标签：跳转时引擎报错");
            return;
        }
        std::string message =
            name + " 的目标" + quoted(text) + "不是本脚本的标签：跳转时引擎报错（标签区分大小写）";
        const Place *nearest = nearestLabel(text);
        const std::string_view label = nearest ? view(nearest->text, nearest->span) : "";
        if (nearest)
            message += "；是否想写" + quoted(label) + "？";
        Diagnostic &finding =
            findings.report(at, span, Severity::Error, codes::missingLabel, std::move(message));
        if (nearest) {
            addFix(finding, std::string(label), "改为" + quoted(label), Applicability::Suggestion);
            finding.related.push_back({rangeOf(*nearest), "标签" + quoted(label) + "的定义"});
        }
    }

    void checkByteString(LineRef at, const ScriptLine &line, const std::string &word,
                         const std::string &name, Span span, Findings &findings)
    {
        const std::string_view digits = view(line.text, {span.begin + 1, span.end - 1});
        const auto bad = std::find_if(digits.begin(), digits.end(), [](char c) {
            return !std::isxdigit(static_cast<unsigned char>(c)) && c != '?';
        });
        const bool rejects = rejectsBadPattern(word);
        std::string problem;
        if (bad != digits.end()) {
            const auto offset = static_cast<std::size_t>(bad - digits.begin());
            std::size_t length = 1;
            while (offset + length < digits.size()
                   && (static_cast<unsigned char>(digits[offset + length]) & 0xC0) == 0x80)
                ++length;
            problem = "含有既非十六进制数字也非 ? 的字符" + quoted(digits.substr(offset, length));
        } else if (digits.size() % 2 == 1) {
            problem = "的数字个数为奇数";
        } else {
            return;
        }
        findings.report(
            at, span, rejects ? Severity::Error : Severity::Warning, codes::badByteString,
            "字节串" + problem
                + (rejects ? "：" + name + " 拒绝它，执行时出错" : "：引擎不按字节串读取它"));
    }

    // Terms of an evaluated operand: upper-case registers, prefixed or suffixed hex, and a
    // leading [memory] before + - * /.
    void checkValue(LineRef at, const ScriptLine &line, Span span, Findings &findings)
    {
        const std::string_view text = line.text;
        if (const auto piece = noValuePiece(text, span)) {
            findings.report(at, *piece, Severity::Error, codes::notAValue,
                            quoted(view(text, *piece))
                                + "不是值：既非数、字符串、变量、寄存器，也非 [内存]，执行时出错");
            return;
        }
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
                    while (next < span.end && isBlank(text[next]))
                        ++next;
                    if (next < span.end
                        && (text[next] == '+' || text[next] == '-' || text[next] == '*'
                            || text[next] == '/'))
                        findings.report(
                            at, {span.begin, i + 1}, Severity::Warning, codes::memoryFirst,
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
            checkTerm(at, {i, end}, text.substr(i, end - i), findings);
            i = end;
        }
    }

    // A part of an evaluated operand, between operators, that holds two words side by side or
    // a character no value has (assembler text such as "dword ptr ds:[esi]"); quotes and
    // brackets are passed over whole. A declared name may hold any of them. With namesKnown,
    // also a name that is no variable, register, flag or number.
    std::optional<Span> noValuePiece(std::string_view text, Span span,
                                     bool namesKnown = false) const
    {
        const auto bad = [&](Span piece) {
            while (piece.begin < piece.end && isBlank(text[piece.begin]))
                ++piece.begin;
            while (piece.end > piece.begin && isBlank(text[piece.end - 1]))
                --piece.end;
            const std::string_view part = view(text, piece);
            if (part.empty() || m_context.mayBeVariable(part) || isRegisterInAnyCase(part))
                return std::optional<Span>();
            if (namesKnown && isPlainName(part) && !isFlag(part) && !isHexDigits(part)
                && !std::all_of(part.begin(), part.end(),
                                [](char c) { return (c >= '0' && c <= '9') || c == '.'; }))
                return std::optional<Span>(piece);
            bool blank = false;
            for (std::size_t i = 0; i < part.size(); ++i) {
                const char c = part[i];
                if (c == '"' || c == '#' || c == '[') {
                    const std::size_t close = part.find(c == '[' ? ']' : c, i + 1);
                    if (close == std::string_view::npos)
                        return std::optional<Span>();
                    i = close;
                } else if (isBlank(c)) {
                    blank = true;
                    continue;
                } else if (!isNameByte(c) && c != '!' && c != ']') {
                    return std::optional<Span>(piece);
                } else if (blank) {
                    return std::optional<Span>(piece);
                }
                blank = false;
            }
            return std::optional<Span>();
        };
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
                if (const auto piece = bad({begin, i}))
                    return piece;
                begin = i + 1;
            }
        }
        return bad({begin, span.end});
    }

    void checkTerm(LineRef at, Span span, std::string_view term, Findings &findings)
    {
        if (m_context.isDeclared(term))
            return;
        if (isRegisterInAnyCase(term) && !isRegister(term) && !m_context.mayBeVariable(term)) {
            const std::string lower = toLowerAscii(term);
            addFix(findings.report(at, span, Severity::Error, codes::registerCase,
                                   "寄存器名必须小写：引擎读不到" + quoted(term)
                                       + "，执行时出错（应写 " + lower + "）"),
                   lower, "改为 " + lower, Applicability::Certain);
            return;
        }
        const std::string_view digits = hexLiteralDigits(term);
        if (digits.empty())
            return;
        // Digits that start with a letter would read as a name.
        std::string number(digits);
        if (!std::isdigit(static_cast<unsigned char>(number.front())))
            number.insert(0, "0");
        addFix(findings.report(at, span, Severity::Error, codes::hexPrefix,
                               quoted(term)
                                   + "不是有效的数：数默认为十六进制，不带前缀或后缀，执行时"
                                   + "出错，应写 " + number),
               number, "改为 " + number, Applicability::Certain);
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

} // namespace quorvane::language::checks
