/*
 * Answers a hover request: turns the client's position into the engine's line and column, asks the
 * language analysis what stands there, and joins the findings, the definition's line and the
 * command's entry into one text with the range it covers. The markdown flag decides at each part
 * whether text is escaped and fenced or left plain.
 */
#include "hover_feature.h"

#include "document_json.h"

#include "catalogue/command_details.h"
#include "language/display_text.h"
#include "language/hover.h"
#include "language/markdown_text.h"

#include <algorithm>
#include <string>
#include <vector>

namespace quorvane::lsp {

using language::markdownEscaped;
using language::markdownFenced;

Json hover(DocumentStore &store, const Json &params, bool markdown)
{
    const auto position = params.at("position").get<Position>();
    auto document = documentOf(store, params);
    // Checked before the line is used as an index below. A null result is the protocol's way to
    // say there is nothing to show.
    if (!document || position.line >= document->text().lineCount())
        return nullptr;
    const TextDocument &text = document->text();
    const auto commands = document->commands();
    const auto [line, column] = placeOf(*document, position);
    // The lexer's state where the engine's line starts, on the client's line it starts on.
    const language::LexState state = document->tokens().lineState[text.lineOfEngineLine(line)];
    const language::ScriptAnalysis &analysis = document->analysis();
    const language::HoverInfo info = language::hoverAt(
        analysis, *commands, text.engineLines().line(static_cast<std::size_t>(line)), state, line,
        column);
    if (info.empty())
        return nullptr;

    std::vector<std::string> parts;
    for (const language::Diagnostic *finding : info.findings)
        parts.push_back(markdown ? markdownEscaped(finding->message) : finding->message);
    if (info.definition) {
        const language::SourceRange &where = info.definition->range;
        const auto source = document->sourceOf(where);
        // where.line counts in the text that sourceOf gives; when it gives none, the line is shown
        // empty.
        const std::string shown = language::escapeForDisplay(
            source ? source->text->engineLines().line(static_cast<std::size_t>(where.line))
                   : std::string_view());
        std::string part;
        if (const std::string place = language::includePlace(where); !place.empty())
            part = (markdown ? markdownEscaped(place) : place) + "\n";
        part += markdown ? markdownFenced(shown, "ollyscript") : shown;
        parts.push_back(std::move(part));
    }
    if (info.command) {
        std::string details =
            composeDetails(info.command->name, info.command->syntax, info.command->description);
        // Leaves plain LF where the entry had CR LF.
        std::erase(details, '\r');
        parts.push_back(markdown ? markdownFenced(details, "text") : details);
    }
    std::string value;
    // Parts A and B give "A\n\n---\n\nB" in Markdown. The blank line before the dashes matters:
    // directly under text they would turn it into a heading.
    for (const auto &part : parts)
        value.append(value.empty() ? "" : (markdown ? "\n\n---\n\n" : "\n\n")).append(part);
    return {{"contents", {{"kind", markdown ? "markdown" : "plaintext"}, {"value", value}}},
            {"range", rangeJson(*document, info.range)}};
}

} // namespace quorvane::lsp
