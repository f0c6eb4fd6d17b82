#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvane::language {

// The ASCII text toolbox of the language layer: letter case only of A-Z and a-z (scripts are
// GBK read as UTF-8, and no other byte changes), and the engine's blanks.

constexpr char toLowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char toUpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string toLowerAscii(std::string_view text);
std::string toUpperAscii(std::string_view text);

// Inline: the reader and the checks ask these on every line and term.
constexpr bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (toLowerAscii(a[i]) != toLowerAscii(b[i]))
            return false;
    }
    return true;
}

constexpr bool startsIgnoringCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equalIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// The first place from `from` on where needle stands, letter case aside; npos when none.
constexpr std::size_t findIgnoringCase(std::string_view text, std::string_view needle,
                                       std::size_t from = 0)
{
    if (needle.empty())
        return from <= text.size() ? from : std::string_view::npos;
    if (needle.size() > text.size())
        return std::string_view::npos;
    const char first = toLowerAscii(needle.front());
    for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
        if (toLowerAscii(text[i]) == first
            && equalIgnoringCase(text.substr(i, needle.size()), needle))
            return i;
    }
    return std::string_view::npos;
}

// The blanks the engine trims from a line and from each operand. A CR among them matters:
// a line that ends in CR CR LF keeps one CR, which the trim takes away.
constexpr bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\f';
}

// What ends a command word: the engine splits there, and a form feed is not among them.
constexpr bool endsCommandWord(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trimmed(std::string_view text);

// Script text in a message: between “ ”, escaped once so that it cannot act on a terminal
// (escapeForDisplay), and cut after maxQuotedCharacters code points with an ellipsis, so
// that a huge word is not repeated whole.
inline constexpr std::size_t maxQuotedCharacters = 200;
std::string quoted(std::string_view text);

} // namespace quorvane::language
