// The page's one way into the language service: a small C interface over the module's memory,
// with text in and JSON or bytes out. Lines count from 0 and columns are UTF-16 units, as the
// browser's strings count them.
#include "table_code_page.h"

#include "check/check_report.h"
#include "language/analyzer.h"
#include "language/columns.h"
#include "language/completion.h"
#include "language/diagnostic_codes.h"
#include "language/display_text.h"
#include "language/hover.h"
#include "language/lexer.h"
#include "language/line_index.h"
#include "translation/translation.h"

#include <nlohmann/json.hpp>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace quorvane;
using Json = nlohmann::ordered_json;
using language::ColumnUnit;

struct CatalogueEntry
{
    const char *name;
    const char *syntax;
    const char *description;
};

#include "catalogue_entries.inc"

constexpr std::string_view utf8Mark = "\xEF\xBB\xBF";

const language::CommandSet &commands()
{
    static const language::CommandSet set = [] {
        std::vector<language::CatalogueCommand> entries;
        for (const auto &entry : catalogueEntries)
            entries.push_back({entry.name, entry.syntax, entry.description});
        return language::CommandSet(entries);
    }();
    return set;
}

// The script last analysed, for the questions asked about it until the next edit. Its lines
// are the engine's: the page's editor keeps a lone CR inside its line, as the engine does.
struct Script
{
    std::string text;
    language::LineIndex lines;
    language::ScriptAnalysis analysis;
    // The state each line starts in, as far as a question has needed: the page colours the
    // lines it shows, so a long script is lexed only down to them.
    std::vector<language::LexState> lineStates {language::LexState()};
};

// The script, on the heap: a new one is made beside the old one, whose findings it is compared
// with, and the lines of each point into its own text.
std::unique_ptr<Script> &currentScript()
{
    static auto current = std::make_unique<Script>();
    return current;
}

Script &script()
{
    return *currentScript();
}

bool isLine(int line)
{
    return line >= 0 && static_cast<std::size_t>(line) < script().lines.lineCount();
}

std::string_view lineOf(int line)
{
    return line < 0 ? std::string_view() : script().lines.line(static_cast<std::size_t>(line));
}

// A line's tokens in UTF-16 columns, as lexDocument gives them; returns the state the next line
// starts in.
language::LexState lexLineOf(std::size_t line, language::LexState state,
                             std::vector<language::Token> &tokens)
{
    const std::string_view text = script().lines.line(line);
    return line == 0 ? language::lexFirstLine(commands(), text, tokens, ColumnUnit::Utf16)
                     : language::lexLine(commands(), text, state, tokens, ColumnUnit::Utf16);
}

// The state a line starts in, lexing the lines above it that no question has reached yet.
language::LexState stateOf(std::size_t line)
{
    auto &states = script().lineStates;
    std::vector<language::Token> tokens;
    while (states.size() <= line)
        states.push_back(lexLineOf(states.size() - 1, states.back(), tokens));
    return states[line];
}

// The results live here until the next call.
std::string &result()
{
    static std::string buffer;
    return buffer;
}

const char *answer(std::string text)
{
    result() = std::move(text);
    return result().c_str();
}

const char *answer(const Json &json)
{
    return answer(json.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// A place in code points of a line, in UTF-16 units of that line.
Json rangeJson(const language::LineIndex &lines, int line, int start, int end)
{
    const std::string_view text = lines.line(static_cast<std::size_t>(std::max(line, 0)));
    const auto utf16 = [&](int column) {
        return language::convertColumn(text, static_cast<std::size_t>(column),
                                       ColumnUnit::CodePoint, ColumnUnit::Utf16);
    };
    return {{"line", line}, {"from", utf16(start)}, {"to", utf16(end)}};
}

Json findingJson(const language::Diagnostic &finding, const language::LineIndex &lines)
{
    const auto &range = finding.range;
    Json item = rangeJson(lines, range.line, range.startColumn, range.endColumn);
    item["severity"] = language::severityName(finding.severity);
    item["code"] = finding.code;
    item["message"] = finding.message;
    Json fixes = Json::array();
    for (const auto &fix : finding.fixes) {
        Json edits = Json::array();
        for (const auto &edit : fix.edits) {
            const auto &place = edit.range;
            Json change = rangeJson(lines, place.line, place.startColumn, place.endColumn);
            change["text"] = edit.newText;
            edits.push_back(std::move(change));
        }
        fixes.push_back(
            {{"title", fix.title},
             {"applicability",
              fix.applicability == language::Applicability::Certain ? "certain" : "suggestion"},
             {"edits", std::move(edits)}});
    }
    item["fixes"] = std::move(fixes);
    return item;
}

// A file's text as the page's editor holds it: decoded as the desktop decodes a script (a UTF-8
// mark stays, as U+FEFF), every line break (CR LF or LF, the engine's) as one LF, a lone CR
// kept; and for each of its units the offset of the original byte it came from.
struct EditorForm
{
    std::u16string text;
    std::vector<std::uint32_t> offsets; // one more at the end
    std::string lineBreak = "\r\n"; // the file's first, for new lines
};

EditorForm editorForm(std::string_view bytes)
{
    EditorForm form;
    const bool marked = bytes.starts_with(utf8Mark);
    const std::size_t skip = marked ? utf8Mark.size() : 0;
    const auto decoded = web::decodeTableCodePage(bytes.substr(skip));
    if (marked) {
        form.text += u'\uFEFF';
        form.offsets.push_back(0);
    }
    bool seenBreak = false;
    for (std::size_t i = 0; i < decoded.text.size(); ++i) {
        const char16_t unit = decoded.text[i];
        const bool pair =
            unit == u'\r' && i + 1 < decoded.text.size() && decoded.text[i + 1] == u'\n';
        if (pair || unit == u'\n') {
            if (!seenBreak)
                form.lineBreak = pair ? "\r\n" : "\n";
            seenBreak = true;
            form.text += u'\n';
            form.offsets.push_back(decoded.offsets[i] + skip);
            i += pair ? 1 : 0;
            continue;
        }
        form.text += unit;
        form.offsets.push_back(decoded.offsets[i] + skip);
    }
    form.offsets.push_back(static_cast<std::uint32_t>(bytes.size()));
    return form;
}

std::u16string withLineBreaks(std::u16string_view text, std::string_view lineBreak)
{
    std::u16string out;
    for (const char16_t unit : text) {
        if (unit == u'\n')
            out.append(lineBreak.begin(), lineBreak.end());
        else
            out += unit;
    }
    return out;
}

// Whether a finding of one text says what a finding of another says, where it says it.
bool sameFinding(const language::Diagnostic &a, const language::LineIndex &aLines,
                 const language::Diagnostic &b, const language::LineIndex &bLines)
{
    const auto sameLine = [&](int line) {
        const auto index = static_cast<std::size_t>(std::max(line, 0));
        return aLines.line(index) == bLines.line(index);
    };
    if (!(a == b) || !sameLine(a.range.line))
        return false;
    for (const auto &fix : a.fixes) {
        for (const auto &edit : fix.edits) {
            if (!sameLine(edit.range.line))
                return false;
        }
    }
    return true;
}

// Analyses the new text and keeps it for the questions below: its findings, as those of the
// script analysed before with some replaced: {"head": the first ones kept, "tail": the last
// ones kept, "findings": those between}. A keystroke changes one or two.
const char *analyseNew(std::string text)
{
    std::unique_ptr<Script> &slot = currentScript();
    Script &before = *slot;
    auto next = std::make_unique<Script>();
    next->text = std::move(text);
    // The lines down to the first change start in the states they started in.
    const auto same = static_cast<std::size_t>(
        std::mismatch(before.text.begin(), before.text.end(), next->text.begin(), next->text.end())
            .first
        - before.text.begin());
    next->lineStates = std::move(before.lineStates);
    next->lineStates.resize(std::min(next->lineStates.size(), before.lines.lineOf(same) + 1));
    next->lines = language::LineIndex(next->text, language::LineBreaks::Engine);
    next->analysis = language::analyseScript(commands(), next->text);

    const auto &was = before.analysis.diagnostics;
    const auto &now = next->analysis.diagnostics;
    const std::size_t common = std::min(was.size(), now.size());
    std::size_t head = 0;
    while (head < common && sameFinding(was[head], before.lines, now[head], next->lines))
        ++head;
    std::size_t tail = 0;
    while (tail < common - head
           && sameFinding(was[was.size() - 1 - tail], before.lines, now[now.size() - 1 - tail],
                          next->lines))
        ++tail;
    Json changed = Json::array();
    for (std::size_t i = head; i < now.size() - tail; ++i)
        changed.push_back(findingJson(now[i], next->lines));
    slot = std::move(next);
    return answer(Json {{"head", head}, {"tail", tail}, {"findings", std::move(changed)}});
}

} // namespace

extern "C" {

std::size_t qv_result_size()
{
    return result().size();
}

// The language of every later message and explanation, from a locale name ("en-US", "zh-CN"),
// as the command line reads one: the code of the language it chose.
const char *qv_set_language(const char *locale)
{
    setTextLanguage(localeLanguage(locale));
    return answer(std::string(textLanguage().code()));
}

// The text of a file's bytes for the editor.
const char *qv_open(const char *bytes, std::size_t size)
{
    return answer(web::toUtf8(editorForm(std::string_view(bytes, size)).text));
}

// The bytes to save: the original bytes where the text is unchanged, the code page's where it
// changed. nullptr when a character has no code; then qv_refusal says which and where.
const char *qv_save(const char *original, std::size_t size, const char *text, std::size_t textSize)
{
    const std::string_view bytes(original, size);
    const EditorForm form = editorForm(bytes);
    const std::u16string edited = web::toUtf16(std::string_view(text, textSize));
    const std::size_t common = std::min(form.text.size(), edited.size());
    std::size_t prefix = 0;
    while (prefix < common && form.text[prefix] == edited[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < common - prefix
           && form.text[form.text.size() - 1 - suffix] == edited[edited.size() - 1 - suffix])
        ++suffix;
    // Never split a surrogate pair between kept and new bytes.
    while (prefix > 0 && U16_IS_LEAD(edited[prefix - 1]))
        --prefix;
    while (suffix > 0 && U16_IS_TRAIL(edited[edited.size() - suffix]))
        --suffix;
    // The whole text decides whether it can be written: a placeholder may meet its neighbour
    // across the seam. A line break is the same kind of byte whichever it is.
    const bool marked = edited.starts_with(u'\uFEFF');
    const auto check = web::encodeTableCodePage(std::u16string_view(edited).substr(marked ? 1 : 0));
    if (!check.bytes) {
        const auto breaks = std::count(
            edited.begin(),
            edited.begin() + static_cast<std::ptrdiff_t>(check.refusedUnit + (marked ? 1 : 0)),
            u'\n');
        answer(
            Json {{"character", static_cast<std::uint32_t>(check.refused)}, {"line", breaks + 1}});
        return nullptr;
    }
    const std::u16string middle =
        withLineBreaks(std::u16string_view(edited).substr(prefix, edited.size() - prefix - suffix),
                       form.lineBreak);
    std::u16string_view encodable = middle;
    std::string head(bytes.substr(0, form.offsets[prefix]));
    if (prefix == 0 && encodable.starts_with(u'\uFEFF')) {
        head += utf8Mark;
        encodable.remove_prefix(1);
    }
    const auto encoded = web::encodeTableCodePage(encodable);
    const std::size_t tail = form.offsets[form.text.size() - suffix];
    return answer(head + encoded.bytes.value_or(std::string()) + std::string(bytes.substr(tail)));
}

const char *qv_refusal()
{
    return result().c_str();
}

// Analyses the script and keeps it for the questions below; see analyseNew.
const char *qv_analyse(const char *text, std::size_t size)
{
    return analyseNew(std::string(text, size));
}

// Edits the script the module holds and analyses it, as qv_analyse does: the edits are
// [first line, its column, last line, its column, inserted text] with the editor's places in
// the text as it was, in order, none overlapping another; an LF inserted is a line break.
const char *qv_edit(const char *edits, std::size_t size)
{
    const Script &current = script();
    const auto offsetOf = [&](const Json &line, const Json &column) {
        const auto index = line.get<std::size_t>();
        return current.lines.lineStart(index)
            + language::byteOfColumn(current.lines.line(index), column.get<std::size_t>(),
                                     ColumnUnit::Utf16);
    };
    std::string text;
    std::size_t kept = 0;
    for (const auto &edit : Json::parse(std::string_view(edits, size))) {
        const std::size_t from = std::max(offsetOf(edit[0], edit[1]), kept);
        text.append(current.text, kept, from - kept);
        for (const char c : edit[4].get<std::string>()) {
            if (c == '\n')
                text += '\r';
            text += c;
        }
        kept = offsetOf(edit[2], edit[3]);
    }
    text.append(current.text, kept);
    return analyseNew(std::move(text));
}

// The tokens of lines first to last as 32-bit numbers, four for each: line, start, length, kind.
const char *qv_tokens(int first, int last)
{
    std::vector<std::int32_t> numbers;
    if (isLine(first)) {
        const auto end = std::min(static_cast<std::size_t>(std::max(last, first)) + 1,
                                  script().lines.lineCount());
        language::LexState state = stateOf(static_cast<std::size_t>(first));
        std::vector<language::Token> tokens;
        for (auto line = static_cast<std::size_t>(first); line < end; ++line) {
            state = lexLineOf(line, state, tokens);
            if (line + 1 == script().lineStates.size())
                script().lineStates.push_back(state);
            for (const auto &token : tokens)
                numbers.insert(numbers.end(),
                               {static_cast<std::int32_t>(line),
                                static_cast<std::int32_t>(token.start),
                                static_cast<std::int32_t>(token.length),
                                static_cast<std::int32_t>(token.kind)});
        }
    }
    const auto *bytes = reinterpret_cast<const char *>(numbers.data());
    result().assign(bytes, bytes + numbers.size() * 4);
    return result().data();
}

// The names of the token kinds, by number: the page's colour classes.
const char *qv_token_kinds()
{
    static constexpr const char *names[] = {"known-command",
                                            "unknown-command",
                                            "directive",
                                            "label-definition",
                                            "label-reference",
                                            "register",
                                            "reserved-variable",
                                            "variable",
                                            "keyword",
                                            "number",
                                            "string",
                                            "byte-string",
                                            "memory-bracket",
                                            "operator",
                                            "comment",
                                            "assembler"};
    static_assert(std::size(names) == language::tokenKindCount);
    return answer(Json(names));
}

// What pointing at a place tells, as the language server's hover tells it: the findings
// marked there, the line that defines the label or variable there (the #inc file's place
// instead, whose text the page does not have), and the command word's catalogue entry with
// its description in the chosen language. Null where there is nothing to tell.
const char *qv_hover(int line, int column)
{
    if (!isLine(line))
        return answer(Json(nullptr));
    const auto &lines = script().lines;
    const std::string_view text = lineOf(line);
    const auto point = static_cast<int>(
        language::convertColumn(text, static_cast<std::size_t>(std::max(column, 0)),
                                ColumnUnit::Utf16, ColumnUnit::CodePoint));
    const language::HoverInfo hover = language::hoverAt(
        script().analysis, commands(), text, stateOf(static_cast<std::size_t>(line)), line, point);
    if (hover.empty())
        return answer(Json(nullptr));
    Json json = rangeJson(lines, line, hover.range.startColumn, hover.range.endColumn);
    Json findings = Json::array();
    for (const language::Diagnostic *finding : hover.findings)
        findings.push_back(findingJson(*finding, lines));
    json["findings"] = std::move(findings);
    if (hover.definition) {
        const language::SourceRange &where = hover.definition->range;
        json["definition"] = {{"place", language::includePlace(where)},
                              {"text",
                               where.file.empty() ? language::escapeForDisplay(
                                   lines.line(static_cast<std::size_t>(where.line)))
                                                  : std::string()}};
    }
    if (hover.command)
        json["command"] = {
            {"name", hover.command->name},
            {"syntax", hover.command->syntax},
            {"description", describedCommand(hover.command->name, hover.command->description)}};
    return answer(json);
}

// The completion the language server gives at a place: the word it replaces and the candidates.
const char *qv_complete(int line, int column)
{
    if (!isLine(line))
        return answer(Json(nullptr));
    const std::string_view text = lineOf(line);
    const std::size_t caret =
        language::byteOfColumn(text, static_cast<std::size_t>(column), ColumnUnit::Utf16);
    const auto context = language::completionContext(
        commands(), text, stateOf(static_cast<std::size_t>(line)), caret);
    if (context.kind == language::CompletionKind::None)
        return answer(Json(nullptr));
    Json items = Json::array();
    for (const auto &candidate :
         language::completionCandidates(context, text, commands(), script().analysis))
        items.push_back({{"label", candidate.name},
                         {"detail", candidate.detail},
                         {"kind", static_cast<int>(candidate.kind)}});
    return answer(
        Json {{"from", language::columnOfByte(text, context.wordBegin, ColumnUnit::Utf16)},
              {"to", language::columnOfByte(text, context.wordEnd, ColumnUnit::Utf16)},
              {"items", std::move(items)}});
}

// What --explain says about a code: its summary, the reason and both examples; null for a
// code that does not exist.
const char *qv_explain(const char *name)
{
    const auto *code = language::findDiagnosticCode(name);
    if (!code)
        return answer(Json(nullptr));
    return answer(
        Json {{"code", code->name},
              {"severity", code->severity == language::Severity::Error ? "error" : "warning"},
              {"summary", code->summary},
              {"explanation", codeExplanation(*code)}});
}
}
