/*
 * Answers the editor's completion and signature help requests with JSON. Both start in caretPlace,
 * which finds the document and line and works out what the caret stands in; when it finds no
 * place, the answer is null. Columns arrive in the document's column unit, are turned into byte
 * offsets for the language code, and are turned back for the reply.
 */
#include "completion_feature.h"

#include "document_json.h"

#include "language/ascii_text.h"
#include "language/completion.h"
#include "language/syntax_line.h"
#include "translation/translation.h"

#include <algorithm>

namespace quorvane::lsp {
namespace {

std::string kindName(language::CandidateKind kind)
{
    switch (kind) {
    case language::CandidateKind::Command:
        return translated("命令");
    case language::CandidateKind::Label:
        return translated("标签");
    case language::CandidateKind::Variable:
        return translated("变量");
    case language::CandidateKind::Register:
        return translated("寄存器");
    case language::CandidateKind::Flag:
        return translated("标志");
    case language::CandidateKind::Reserved:
        return translated("保留变量");
    case language::CandidateKind::Keyword:
        return translated("关键字");
    }
    // Reached only for a value outside the cases above.
    return {};
}

// The catalogue's entry of a command word; nullptr for one the catalogue lacks.
const language::CatalogueCommand *entryOf(const language::CommandSet &commands,
                                          std::string_view lowerName)
{
    const auto *command = commands.find(lowerName);
    // A command may be known to the set without a catalogue entry; its index is then negative and
    // must not reach the cast below.
    if (!command || command->catalogueIndex < 0)
        return nullptr;
    return &commands.catalogue()[static_cast<std::size_t>(command->catalogueIndex)];
}

// The request's document and line, and what the caret stands in there.
struct CaretPlace
{
    OpenDocument document;
    Position position;
    // Only a view of the line, which is why the document travels along in the same struct.
    std::string_view line;
    language::ColumnUnit unit;
    language::CompletionContext context;
};

std::optional<CaretPlace> caretPlace(DocumentStore &store, const Json &params)
{
    // at throws when the request has no position, so such a request ends in an exception, not in a
    // null answer.
    const auto position = params.at("position").get<Position>();
    auto document = documentOf(store, params);
    // The line number comes from the client and may lie past the end of the text; it is checked
    // here because both the text and lineState are indexed with it.
    if (!document || position.line >= document->text().lineCount())
        return std::nullopt;
    const std::string_view line = document->text().line(position.line);
    const language::ColumnUnit unit = document->unit();
    // The client's character is not a byte offset: 标签 takes six bytes in UTF-8 but two UTF-16
    // units.
    const std::size_t caret = language::byteOfColumn(line, position.character, unit);
    auto context = language::completionContext(*document->commands(), line,
                                               document->tokens().lineState[position.line], caret);
    // The document is moved out here, so whatever is needed from it has been read above.
    return CaretPlace {std::move(*document), position, line, unit, std::move(context)};
}

} // namespace

Json completion(DocumentStore &store, const Json &params, bool editRangeDefault)
{
    auto place = caretPlace(store, params);
    if (!place)
        return nullptr;
    OpenDocument &document = place->document;
    const Position position = place->position;
    const std::string_view line = place->line;
    const language::ColumnUnit unit = place->unit;
    const language::CompletionContext &context = place->context;
    const language::CommandSet &commandSet = *document.commands();
    const language::WordCase usualCase = document.commandCase();
    const language::ScriptAnalysis &analysis = document.analysis();
    Json list = {{"isIncomplete", true}};
    // Set before the early return, so that a place with nothing to complete still answers with an
    // empty items array.
    Json &items = list["items"] = Json::array();
    if (context.kind == language::CompletionKind::None)
        return list;
    const auto column = [&](std::size_t byte) { return language::columnOfByte(line, byte, unit); };
    const Json range = Range {{position.line, column(context.wordBegin)},
                              {position.line, column(context.wordEnd)}};
    // A client that takes a range for all items is spared one in each.
    if (editRangeDefault)
        list["itemDefaults"]["editRange"] = range;
    const auto candidates =
        language::completionCandidates(context, line, commandSet, analysis, true, usualCase);
    // get_ref reaches the array inside the JSON value, as Json itself offers no reserve; it needs
    // items to be an array already.
    items.get_ref<Json::array_t &>().reserve(candidates.size());
    for (const auto &candidate : candidates) {
        Json &item = items.emplace_back(Json::object());
        item["label"] = candidate.name;
        item["kind"] = protocol::completionItemKindOf(candidate.kind);
        item["detail"] = candidate.detail.empty() ? kindName(candidate.kind) : candidate.detail;
        // Clients that match the label case-sensitively, or take insertText as the word to
        // match, find "msg" when "ms" is typed.
        if (candidate.filterText != candidate.name)
            item["filterText"] = candidate.filterText;
        if (candidate.text != candidate.name)
            item["insertText"] = candidate.text;
        // Without a default range each item carries a full edit. With one, the client falls back
        // on the label as the new text, so textEditText is sent only where the two differ.
        if (!editRangeDefault) {
            Json &edit = item["textEdit"];
            edit["range"] = range;
            edit["newText"] = candidate.text;
        } else if (candidate.text != candidate.name) {
            item["textEditText"] = candidate.text;
        }
        if (candidate.kind != language::CandidateKind::Command)
            continue;
        // The candidate's name may be in another case, while entryOf looks up lower-case words.
        const auto *entry = entryOf(commandSet, language::toLowerAscii(candidate.name));
        if (entry && !entry->description.empty()) {
            Json &documentation = item["documentation"];
            documentation["kind"] = "plaintext";
            documentation["value"] = entry->description;
        }
    }
    // The list is cut to the typed prefix, so a shorter prefix has to ask again.
    return list;
}

Json signatureHelp(DocumentStore &store, const Json &params)
{
    const auto place = caretPlace(store, params);
    if (!place)
        return nullptr;
    const language::CompletionContext &context = place->context;
    const language::ColumnUnit unit = place->unit;
    const language::CommandSet &commandSet = *place->document.commands();
    // A negative operand means the caret is in none; this test also keeps the cast to size_t below
    // from wrapping.
    if (context.command.empty() || context.operand < 0)
        return nullptr;
    const auto *entry = entryOf(commandSet, context.command);
    if (!entry || entry->syntax.empty())
        return nullptr;
    Json parameters = Json::array();
    // Each label is a pair of offsets into the signature's label, end excluded, so both must come
    // from the same syntax text. For "MOV dest, src [, maxsize]" the pairs are 4 to 8, 10 to 13
    // and 17 to 24.
    for (const language::Span span : language::syntaxOperands(entry->syntax))
        parameters.push_back({{"label",
                               {language::columnOfByte(entry->syntax, span.begin, unit),
                                language::columnOfByte(entry->syntax, span.end, unit)}}});
    Json signature = {{"label", entry->syntax}, {"parameters", parameters}};
    if (!entry->description.empty())
        signature["documentation"] = {{"kind", "plaintext"}, {"value", entry->description}};
    // An operand beyond the last parameter stays on the last: index 5 with three parameters gives
    // 2. With no parameters size() - 1 would wrap, so 0 is chosen first.
    const auto active = parameters.empty()
        ? 0
        : std::min<std::size_t>(static_cast<std::size_t>(context.operand), parameters.size() - 1);
    // Given both here and at the top level, for clients that read only one of the two.
    signature["activeParameter"] = active;
    return {{"signatures", {std::move(signature)}},
            {"activeSignature", 0},
            {"activeParameter", active}};
}

} // namespace quorvane::lsp
