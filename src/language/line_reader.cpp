/*
 * Sorts one script line into a kind and records the spans of its code, word, operands, comment and
 * directive as offsets in the untrimmed line. readLine trims the line and hands it to one of the
 * readers below, chosen by its length, the incoming state and the block markers in it. In lines
 * read as code, findDirective goes first, and classifyCode runs only if no directive was found.
 * Oddities are noted as flags with a marker span and do not stop the reading. splitOperands is a
 * separate step for a command's operands.
 */
#include "line_reader.h"

#include "ascii_text.h"

#include <algorithm>

namespace quorvane::language {
namespace {

// A span of nothing but blanks collapses to an empty one at its end.
Span trimmed(std::string_view line, Span span)
{
    while (span.begin < span.end && isBlank(line[span.begin]))
        ++span.begin;
    while (span.end > span.begin && isBlank(line[span.end - 1]))
        --span.end;
    return span;
}

bool endsWith(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

bool startsWith(std::string_view text, std::string_view head)
{
    return text.substr(0, head.size()) == head;
}

// Whether pos lies inside a "..." string, counting quotes from the start of the span.
bool insideString(std::string_view line, std::size_t from, std::size_t pos)
{
    bool inside = false;
    for (std::size_t i = from; i < pos; ++i) {
        if (line[i] == '"')
            inside = !inside;
    }
    return inside;
}

// Looks for #inc and #log in the text the engine searches, and records what it finds.
void findDirective(std::string_view line, Span searched, bool wholeComment, bool inBlock,
                   ReadLine &read)
{
    // Cut only at the end, so that positions found in it are offsets in the line.
    const std::string_view text = line.substr(0, searched.end);
    const std::size_t include = findIgnoringCase(text, "#inc", searched.begin);
    const std::size_t log = findIgnoringCase(text, "#log", searched.begin);
    // npos is the largest value, so the smaller one is the marker that comes first, or the only
    // one found; it is npos only if both are missing.
    const std::size_t at = include < log ? include : log;
    if (at == std::string_view::npos)
        return;
    const Span marker = {at, at + 4};
    read.directive = at == include ? Directive::Include : Directive::Log;
    read.directiveMarker = marker;
    // Inside a block #log is only flagged, and the kind set by the caller stands. #inc goes on and
    // turns even a comment line into a directive.
    if (read.directive == Directive::Log && inBlock) {
        read.mark(DirectiveIgnored, marker);
        read.directive = Directive::None;
        return;
    }
    read.kind = LineKind::Directive;
    if (wholeComment || inBlock)
        read.mark(DirectiveInComment, marker);
    else if (insideString(line, searched.begin, at))
        read.mark(DirectiveInString, marker);
    if (read.directive == Directive::Include) {
        const std::size_t open = text.find('"', at + 4);
        // A missing opening quote passes its npos on, so one test covers both quotes. For #inc
        // "a.txt" at the line's start the quotes are at 5 and 11, and the name is {6, 11}.
        const std::size_t close = open == std::string_view::npos ? open : text.find('"', open + 1);
        if (close == std::string_view::npos)
            read.mark(BadInclude, marker);
        else
            read.includeName = {open + 1, close};
    }
}

// Sorts a line's kept code into label or command.
void classifyCode(std::string_view line, ReadLine &read)
{
    const Span code = read.code;
    if (code.empty()) {
        read.kind = LineKind::Comment;
        return;
    }
    // A final colon wins over everything before it, so "mov a:" is a label whose word is "mov a".
    if (line[code.end - 1] == ':') {
        read.kind = LineKind::Label;
        read.word = trimmed(line, {code.begin, code.end - 1});
        return;
    }
    read.kind = LineKind::Command;
    std::size_t wordEnd = code.begin;
    while (wordEnd < code.end && !endsCommandWord(line[wordEnd]))
        ++wordEnd;
    read.word = {code.begin, wordEnd};
    read.operands = trimmed(line, {wordEnd, code.end});
}

// A "name:" the engine may or may not keep as a label: jumps to it are not reported.
void markPossibleLabel(std::string_view line, Span code, ReadLine &read)
{
    if (code.empty() || line[code.end - 1] != ':')
        return;
    // The flag is set without mark(), which would overwrite directiveMarker; marker() returns word
    // for this flag instead.
    read.flags |= LabelInBlock;
    read.word = trimmed(line, {code.begin, code.end - 1});
}

// A single character after trimming is a comment, and ends an open block.
void readOneCharacter(Span all, LineState state, ReadLine &read)
{
    read.kind = LineKind::Comment;
    read.commentBegin = all.begin;
    read.mark(OneCharacterLine, all);
    if (state == LineState::InBlockComment)
        read.mark(ClosesBlockEarly, all);
    read.endState = LineState::Normal;
}

void readInBlock(std::string_view line, Span all, ReadLine &read)
{
    const std::string_view text = line.substr(all.begin, all.size());
    read.commentBegin = all.begin;
    const std::size_t close = text.find("*/");
    if (endsWith(text, "*/")) {
        read.kind = LineKind::Comment;
        read.endState = LineState::Normal;
    } else if (close == std::string_view::npos && text.find("/*") == std::string_view::npos) {
        read.kind = LineKind::Comment;
        read.endState = LineState::InBlockComment;
        markPossibleLabel(line, all, read);
    } else {
        read.kind = LineKind::Unclear;
        read.endState =
            close == std::string_view::npos ? LineState::InBlockComment : LineState::Normal;
    }
    findDirective(line, all, true, true, read);
}

// Dropped whole, whatever stands before the marker.
void readEndingInBlockClose(std::string_view line, Span all, ReadLine &read)
{
    const std::string_view text = line.substr(all.begin, all.size());
    read.kind = LineKind::Comment;
    read.commentBegin = all.begin;
    const std::size_t first = std::min(text.find("/*"), text.find("*/"));
    const Span before = trimmed(line, {all.begin, all.begin + first});
    if (!before.empty() && !startsWith(line.substr(before.begin), "//")
        && line[before.begin] != ';') {
        read.mark(CodeEndsInBlockClose, before);
        markPossibleLabel(line, before, read);
    }
    findDirective(line, all, true, false, read);
}

// Block treatment only: a "//" or ";" before the marker stays in the code.
void readOpeningBlock(std::string_view line, Span all, std::size_t blockOpen, ReadLine &read)
{
    const std::string_view text = line.substr(all.begin, all.size());
    const std::size_t at = all.begin + blockOpen;
    const Span marker = {at, at + 2};
    read.commentBegin = at;
    const std::size_t blockClose = text.find("*/");
    if (blockClose != std::string_view::npos && blockClose > blockOpen) {
        read.kind = LineKind::Unclear;
        markPossibleLabel(line, trimmed(line, {all.begin, at}), read);
        return;
    }
    read.endState = LineState::InBlockComment;
    read.code = trimmed(line, {all.begin, at});
    if (insideString(line, all.begin, at))
        read.mark(BlockOpenedInString, marker);
    const std::string_view code = line.substr(read.code.begin, read.code.size());
    if (startsWith(code, "//") || startsWith(code, ";")) {
        read.mark(BlockOpenedInComment, marker);
        read.kind = LineKind::Unclear;
        findDirective(line, all, true, false, read);
        return;
    }
    if (code.find("//") != std::string_view::npos || code.find(';') != std::string_view::npos) {
        read.mark(CommentKeptByBlock, marker);
        read.mark(BlockOpenedInComment, marker);
        read.kind = LineKind::Unclear;
        return;
    }
    findDirective(line, read.code, false, false, read);
    if (read.kind != LineKind::Directive)
        classifyCode(line, read);
}

// End-of-line comments. The engine looks at the first "//" only: it cuts the line there
// unless that marker stands between the line's first and last quote, and then nothing is cut.
// A line with "//" has no ";" comment; without one, ";" outside the quotes starts a comment.
void readCode(std::string_view line, Span all, ReadLine &read)
{
    const std::string_view text = line.substr(all.begin, all.size());
    const std::size_t firstQuote = text.find('"');
    const std::size_t lastQuote = text.rfind('"');
    // Only the outermost quotes count, not the pairs between them. In msg "a" //x "b" the quotes
    // reach from 4 to 14, so the slashes at 8 are shielded although they stand between two
    // strings. With a single quote in the line nothing is shielded.
    const auto shielded = [&](std::size_t pos) {
        return firstQuote != std::string_view::npos && pos > firstQuote && pos < lastQuote;
    };
    const std::size_t slashes = text.find("//");
    std::size_t cut = std::string_view::npos;
    if (slashes != std::string_view::npos && !shielded(slashes)) {
        cut = slashes;
    } else if (slashes != std::string_view::npos) {
        // The comment its writer meant, the first "//" outside a string, stays in the command:
        // that first one, or one after a "//" inside a string ("see http://x" //note).
        bool inString = false;
        for (std::size_t pos = 0; pos + 1 < text.size(); ++pos) {
            if (text[pos] == '"')
                inString = !inString;
            else if (!inString && text[pos] == '/' && text[pos + 1] == '/') {
                read.mark(ShieldedSlashes, {all.begin + pos, all.begin + pos + 2});
                break;
            }
        }
    }
    std::size_t semicolon = std::string_view::npos;
    for (std::size_t pos = text.find(';'); pos != std::string_view::npos && pos < cut;
         pos = text.find(';', pos + 1)) {
        if (!shielded(pos)) {
            semicolon = pos;
            break;
        }
    }
    // A semicolon cuts only when the line has no "//" at all. In "mov a, 1 ; b // c" the cut stays
    // at 13, and the semicolon at 9 is kept in the code and flagged.
    if (slashes == std::string_view::npos)
        cut = semicolon;
    else if (semicolon != std::string_view::npos)
        read.mark(SemicolonNotComment, {all.begin + semicolon, all.begin + semicolon + 1});
    if (cut != std::string_view::npos)
        read.commentBegin = all.begin + cut;
    read.code =
        trimmed(line, {all.begin, cut == std::string_view::npos ? all.end : all.begin + cut});
    // A line that is all comment is searched whole, so // #inc "x" still counts as a directive. If
    // code is left, only the code is searched, and a marker in the comment after it is not found.
    findDirective(line, read.code.empty() ? all : read.code, read.code.empty(), false, read);
    if (read.kind != LineKind::Directive)
        classifyCode(line, read);
}

// The place in ReadLine::markers of a flag's marker; -1 for the directive's.
int markerPlace(LineFlag flag)
{
    // Flags share a place when they are set with the same span, so the second write changes
    // nothing. A new flag with a span of its own needs a place of its own; falling through to -1
    // would make it overwrite the directive's marker.
    switch (flag) {
    case OneCharacterLine:
    case ClosesBlockEarly:
        return 0;
    case BlockOpenedInString:
    case BlockOpenedInComment:
    case CommentKeptByBlock:
        return 1;
    case ShieldedSlashes:
        return 2;
    case SemicolonNotComment:
        return 3;
    case CodeEndsInBlockClose:
        return 4;
    case DirectiveInComment:
    case DirectiveInString:
    case DirectiveIgnored:
    case BadInclude:
    case LabelInBlock:
        break;
    }
    return -1;
}

} // namespace

// Does not look at flags, so the span returned means something only if the flag is set.
Span ReadLine::marker(LineFlag flag) const
{
    if (flag == LabelInBlock)
        return word;
    const int place = markerPlace(flag);
    return place < 0 ? directiveMarker : markers[static_cast<std::size_t>(place)];
}

void ReadLine::mark(LineFlag flag, Span at)
{
    flags |= flag;
    const int place = markerPlace(flag);
    if (place < 0)
        directiveMarker = at;
    else
        markers[static_cast<std::size_t>(place)] = at;
}

ReadLine readLine(std::string_view line, LineState state)
{
    ReadLine read;
    // Blank lines pass the state on as it came, and readers that do not set endState rely on this
    // value.
    read.endState = state;
    const Span all = trimmed(line, {0, line.size()});
    if (all.empty())
        return read;
    const std::string_view text = line.substr(all.begin, all.size());
    const std::size_t blockOpen = text.find("/*");
    if (text.size() == 1) {
        readOneCharacter(all, state, read);
    } else if (state == LineState::InBlockComment) {
        readInBlock(line, all, read);
    } else if (endsWith(text, "*/")) {
        readEndingInBlockClose(line, all, read);
    } else if (blockOpen != std::string_view::npos) {
        readOpeningBlock(line, all, blockOpen, read);
    } else if (const std::size_t blockClose = text.find("*/");
               blockClose != std::string_view::npos) {
        read.kind = LineKind::Unclear;
        read.commentBegin = all.begin + blockClose;
    } else {
        readCode(line, all, read);
    }
    return read;
}

// Empty text gives no operands, but an empty place between or after commas gives an empty span:
// "a, ,b" yields three and "a," two. Commas inside quotes do not split, so "a,b", c yields two,
// and a quote that is never closed hides the commas after it.
void splitOperands(std::string_view line, Span operands, bool maxOne, std::vector<Span> &out)
{
    out.clear();
    if (operands.empty())
        return;
    if (maxOne) {
        out.push_back(operands);
        return;
    }
    bool inString = false;
    std::size_t begin = operands.begin;
    for (std::size_t i = operands.begin; i < operands.end; ++i) {
        if (line[i] == '"') {
            inString = !inString;
        } else if (line[i] == ',' && !inString) {
            out.push_back(trimmed(line, {begin, i}));
            begin = i + 1;
        }
    }
    out.push_back(trimmed(line, {begin, operands.end}));
}

} // namespace quorvane::language
