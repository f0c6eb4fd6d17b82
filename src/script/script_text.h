#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

inline constexpr std::string_view lineBreak = "\r\n";

// Blank: empty once leading and trailing spaces (U+0020 only) are removed.
bool isBlank(std::string_view text);

// The script after a command was double-clicked: the name on a line of its own at the end,
// or the name alone when the script is blank.
std::string appendCommand(std::string_view script, std::string_view name);

// A script keeps each line's own break as it was read; a break that the user types or the
// program inserts is CR LF.
enum class LineEnding { None, CrLf, Lf, Cr };

std::string_view lineEndingText(LineEnding ending);

// A script as a line editor holds it: its lines joined by LF, and the break that each LF
// stands for, in order.
struct EditorLines
{
    std::string text;
    std::vector<LineEnding> breaks;
};

// Splits at CR LF, LF and a lone CR.
EditorLines splitLineBreaks(std::string_view script);

// Back to the script: each LF of text becomes its break; one without a break of its own
// (beyond the end of breaks, or None) becomes CR LF.
std::string joinLineBreaks(std::string_view text, const std::vector<LineEnding> &breaks);

// What next adds to current, when next is current with more lines at its end, each after a
// CR LF; nullopt for any other change.
std::optional<std::string_view> appendedLines(std::string_view current, std::string_view next);

// The line, counted from 1, that holds the byte at offset.
std::size_t lineNumberAt(std::string_view script, std::size_t offset);

} // namespace quorvane
