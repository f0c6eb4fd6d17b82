/*
 * Reads a script line by line, carrying the comment state along, and collects folds for block
 * comments and links for #inc names on the way. The lines it has read then go to a BlockModel,
 * which supplies the IF and assembler folds. Those come out grouped by kind, so a final sort puts
 * all folds in document order.
 */
#include "document_outline.h"

#include "blocks.h"
#include "columns.h"
#include "command_set.h"
#include "language_rules.h"
#include "line_reader.h"

#include <algorithm>

namespace quorvane::language {

DocumentOutline outlineDocument(std::string_view text)
{
    DocumentOutline outline;
    LineState state = LineState::Normal;
    int commentStart = -1;
    std::vector<ScriptLine> lines;
    forEachLine(text, [&](std::string_view line, std::size_t index) {
        const int at = static_cast<int>(index);
        const ReadLine read = readLine(line, state);
        lines.push_back({line, read});
        if (state == LineState::Normal && read.endState == LineState::InBlockComment)
            commentStart = at;
        // The fold is added only when the comment closes, so one still open at the end of the text
        // gives none.
        if (state == LineState::InBlockComment && read.endState == LineState::Normal
            && commentStart >= 0) {
            if (at > commentStart)
                outline.folds.push_back({commentStart, at, FoldKind::BlockComment});
            commentStart = -1;
        }
        // Must follow both tests above, which compare the state before the line with the state
        // after it.
        state = read.endState;
        if (read.kind == LineKind::Directive && read.directive == Directive::Include
            && !(read.flags & BadInclude)) {
            outline.includes.push_back(
                {at,
                 static_cast<int>(
                     columnOfByte(line, read.includeName.begin, ColumnUnit::CodePoint)),
                 static_cast<int>(columnOfByte(line, read.includeName.end, ColumnUnit::CodePoint)),
                 std::string(line.substr(read.includeName.begin, read.includeName.size()))});
        }
    });
    // IF blocks as the engine pairs them, EXEC…ENDE as it takes them.
    const BlockModel blocks(lines);
    for (const IfPair &pair : blocks.ifPairs()) {
        if (pair.endif > pair.opener)
            outline.folds.push_back(
                {static_cast<int>(pair.opener), static_cast<int>(pair.endif), FoldKind::IfBlock});
    }
    for (const AssemblerSpan &span : blocks.assemblerSpans()) {
        // A span whose end is not a line of the script gives no fold.
        if (span.end < lines.size() && span.end > span.exec)
            outline.folds.push_back({static_cast<int>(span.exec), static_cast<int>(span.end),
                                     FoldKind::AssemblerBlock});
    }
    std::sort(outline.folds.begin(), outline.folds.end(), [](const Fold &a, const Fold &b) {
        // Of two folds starting on one line the longer comes first: 3 to 9 before 3 to 5.
        return a.startLine != b.startLine ? a.startLine < b.startLine : a.endLine > b.endLine;
    });
    return outline;
}

} // namespace quorvane::language
