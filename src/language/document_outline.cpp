#include "document_outline.h"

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
    int execStart = -1;
    std::vector<int> ifStarts;
    forEachLine(text, [&](std::string_view line, std::size_t index) {
        const int at = static_cast<int>(index);
        const ReadLine read = readLine(line, state);
        if (state == LineState::Normal && read.endState == LineState::InBlockComment)
            commentStart = at;
        if (state == LineState::InBlockComment && read.endState == LineState::Normal
            && commentStart >= 0) {
            if (at > commentStart)
                outline.folds.push_back({commentStart, at, FoldKind::BlockComment});
            commentStart = -1;
        }
        state = read.endState;
        if (read.kind == LineKind::Directive && read.directive == Directive::Include
            && !(read.flags & BadInclude)) {
            outline.includes.push_back(
                {at,
                 static_cast<int>(
                     columnOfByte(line, read.includeName.begin, ColumnUnit::CodePoint)),
                 static_cast<int>(columnOfByte(line, read.includeName.end, ColumnUnit::CodePoint)),
                 std::string(line.substr(read.includeName.begin, read.includeName.size()))});
            return;
        }
        if (read.kind != LineKind::Command)
            return;
        const std::string word = toLowerAscii(line.substr(read.word.begin, read.word.size()));
        // Between EXEC and ENDE the lines are assembler text, whatever their first word.
        if (execStart >= 0) {
            if (word == "ende") {
                if (at > execStart)
                    outline.folds.push_back({execStart, at, FoldKind::AssemblerBlock});
                execStart = -1;
            }
            return;
        }
        if (word == "exec") {
            execStart = at;
        } else if (isIfCommand(word)) {
            ifStarts.push_back(at);
        } else if (word == "endif" && !ifStarts.empty()) {
            if (at > ifStarts.back())
                outline.folds.push_back({ifStarts.back(), at, FoldKind::IfBlock});
            ifStarts.pop_back();
        }
    });
    std::sort(outline.folds.begin(), outline.folds.end(), [](const Fold &a, const Fold &b) {
        return a.startLine != b.startLine ? a.startLine < b.startLine : a.endLine > b.endLine;
    });
    return outline;
}

} // namespace quorvane::language
