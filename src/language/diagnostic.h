#pragma once

#include "source_range.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::language {

// Info is for findings worth a look that change nothing the engine does (LSP Information,
// SARIF "note", "info" in text). No check reports it yet; every front end shows it.
enum class Severity : std::uint8_t { Error, Warning, Info };

// "error", "warning" or "info", as the text and JSON reports write it.
constexpr std::string_view severityName(Severity severity)
{
    switch (severity) {
    case Severity::Error:
        return "error";
    case Severity::Warning:
        return "warning";
    case Severity::Info:
        break;
    }
    return "info";
}

// Another place that explains a finding: the first definition of a label defined twice, the
// IF that no ENDIF closes, the line of an #inc file a name comes from.
struct RelatedPlace
{
    SourceRange range;
    std::string message; // Chinese, UTF-8

    friend bool operator==(const RelatedPlace &, const RelatedPlace &) = default;
};

// How sure a fix is. Certain: applied, it makes the failing line do what it plainly means,
// removes its finding and adds none. Suggestion: a guess (the nearest name), or an edit that
// changes what a working line does.
enum class Applicability : std::uint8_t { Certain, Suggestion };

struct Fix
{
    std::string title; // short, Chinese, UTF-8: "改为 MOV"
    std::vector<TextEdit> edits;
    Applicability applicability = Applicability::Certain;

    friend bool operator==(const Fix &, const Fix &) = default;
};

// A finding always stands in the script itself, on one of the engine's lines.
struct Diagnostic
{
    LineRange range;
    Severity severity = Severity::Error;
    std::string message; // Chinese, UTF-8
    std::string_view code; // one of codes:: below, as listed by diagnosticCodes()
    std::vector<RelatedPlace> related;
    std::vector<Fix> fixes;

    friend bool operator==(const Diagnostic &, const Diagnostic &) = default;
};

// The name of every kind of finding, as report sites and the code table write it.
namespace codes {
inline constexpr std::string_view badByteString = "bad-byte-string";
inline constexpr std::string_view badInclude = "bad-include";
inline constexpr std::string_view blockClosedEarly = "block-closed-early";
inline constexpr std::string_view blockOpenedInComment = "block-opened-in-comment";
inline constexpr std::string_view blockOpenedInString = "block-opened-in-string";
inline constexpr std::string_view bphwsMode = "bphws-mode";
inline constexpr std::string_view commentKeptByBlock = "comment-kept-by-block";
inline constexpr std::string_view directiveInCommand = "directive-in-command";
inline constexpr std::string_view directiveInComment = "directive-in-comment";
inline constexpr std::string_view duplicateLabel = "duplicate-label";
inline constexpr std::string_view elseEndifWithText = "else-endif-with-text";
inline constexpr std::string_view endOfFileMark = "end-of-file-mark";
inline constexpr std::string_view endsInBlockClose = "ends-in-block-close";
inline constexpr std::string_view hexLikeVariable = "hex-like-variable";
inline constexpr std::string_view hexPrefix = "hex-prefix";
inline constexpr std::string_view ignoredOperands = "ignored-operands";
inline constexpr std::string_view jumpWithoutLabel = "jump-without-label";
inline constexpr std::string_view keywordCase = "keyword-case";
inline constexpr std::string_view memoryFirst = "memory-first";
inline constexpr std::string_view misplacedSuppression = "misplaced-suppression";
inline constexpr std::string_view missingInclude = "missing-include";
inline constexpr std::string_view missingLabel = "missing-label";
inline constexpr std::string_view notAValue = "not-a-value";
inline constexpr std::string_view oneCharacterLine = "one-character-line";
inline constexpr std::string_view operandCount = "operand-count";
inline constexpr std::string_view operatorInCharacter = "operator-in-character";
inline constexpr std::string_view quotedKeyword = "quoted-keyword";
inline constexpr std::string_view registerCase = "register-case";
inline constexpr std::string_view semicolonNotComment = "semicolon-not-comment";
inline constexpr std::string_view singleOperandComma = "single-operand-comma";
inline constexpr std::string_view slashesInQuotes = "slashes-in-quotes";
inline constexpr std::string_view strayElseEndif = "stray-else-endif";
inline constexpr std::string_view typographicQuotes = "typographic-quotes";
inline constexpr std::string_view unclosedIf = "unclosed-if";
inline constexpr std::string_view unclosedString = "unclosed-string";
inline constexpr std::string_view uncreatableName = "uncreatable-name";
inline constexpr std::string_view unknownCommand = "unknown-command";
inline constexpr std::string_view unknownSuppression = "unknown-suppression";
inline constexpr std::string_view utf16File = "utf16-file";
inline constexpr std::string_view utf8Bom = "utf8-bom";
} // namespace codes

} // namespace quorvane::language
