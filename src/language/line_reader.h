#pragma once

#include "line_index.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::language {

// Byte offsets into one line of UTF-8 text, end exclusive.
struct Span
{
    std::size_t begin = 0;
    std::size_t end = 0;
    bool empty() const { return begin >= end; }
    std::size_t size() const { return end - begin; }
};

// The one state that carries from line to line as the engine loads a script.
enum class LineState : std::uint8_t { Normal, InBlockComment };

enum class LineKind : std::uint8_t {
    Blank,
    Comment, // nothing runs
    Directive, // #inc or #log: the engine removes or replaces the line at load time
    Label, // "name:"
    Command,
    Unclear, // block-comment markers in an arrangement whose effect the text cannot settle
};

enum class Directive : std::uint8_t { None, Include, Log };

// Facts about a line that are worth a warning.
enum LineFlag : std::uint16_t {
    OneCharacterLine = 1 << 0, // read as a comment
    ClosesBlockEarly = 1 << 1, // a one-character line inside /* */ ends the block
    CodeEndsInBlockClose = 1 << 2, // a code line ending in */ is dropped whole
    SemicolonNotComment = 1 << 3, // ";" on a line that has "//" stays in the command
    ShieldedSlashes = 1 << 4, // a "//" comment stays: the first "//" stands between quotes
    CommentKeptByBlock = 1 << 5, // "//" or ";" on a line with "/*" stays in the command
    BlockOpenedInComment = 1 << 6, // "/*" inside a "//" or ";" comment opens a block
    DirectiveInComment = 1 << 7,
    DirectiveInString = 1 << 8,
    DirectiveIgnored = 1 << 9, // #log inside a block comment
    BadInclude = 1 << 10, // #inc without a quoted file name
    LabelInBlock = 1 << 11, // "name:" in or before a block comment (may count as a label)
    BlockOpenedInString = 1 << 12, // quotes do not shield "/*"
};

struct ReadLine
{
    LineKind kind = LineKind::Blank;
    Directive directive = Directive::None;
    std::uint16_t flags = 0;
    Span code; // trimmed text the engine keeps: the command line, or a label with its colon
    Span word; // the command word, or the label's name
    Span operands; // trimmed text after the command word
    std::size_t commentBegin = std::string_view::npos; // from here to the end is comment
    Span directiveMarker; // where #inc or #log stands
    Span includeName; // inside the quotes, for #inc
    LineState endState = LineState::Normal;
    // Where the markers that flags are about stand: the one-character line, "/*", "//", ";",
    // the code before "*/". Flags about the same marker share its place, so that no flag can
    // move another's mark; the directive's flags are at directiveMarker.
    std::array<Span, 5> markers = {};

    Span marker(LineFlag flag) const; // a label in a block is at word
    void mark(LineFlag flag, Span at);
};

// How the engine reads one line (no line break in it), given the state the previous line
// left.
ReadLine readLine(std::string_view line, LineState state);

// Operands split at commas outside quotes, each trimmed. A command taking at most one
// operand is not split: give maxOne.
void splitOperands(std::string_view line, Span operands, bool maxOne, std::vector<Span> &out);

} // namespace quorvane::language
