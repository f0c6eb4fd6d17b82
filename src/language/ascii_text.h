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

bool equalIgnoringCase(std::string_view a, std::string_view b);
bool startsIgnoringCase(std::string_view text, std::string_view prefix);
// The first place from `from` on where needle stands, letter case aside; npos when none.
std::size_t findIgnoringCase(std::string_view text, std::string_view needle, std::size_t from = 0);

// The blanks the engine trims from a line and splits a command at: space and tab.
constexpr bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text);

// Script text in a message: between “ ”, escaped once so that it cannot act on a terminal
// (escapeForDisplay), and cut after maxQuotedCharacters code points with an ellipsis, so
// that a huge word is not repeated whole.
inline constexpr std::size_t maxQuotedCharacters = 200;
std::string quoted(std::string_view text);

} // namespace quorvane::language
