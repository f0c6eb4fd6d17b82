#include "typographic_quotes.h"

#include "curly_quote_bytes.h"

#include <unicode/utf8.h>

#include <cstdint>

namespace quorvane::language {
namespace {

constexpr char32_t leftQuote = 0x201C;
constexpr char32_t rightQuote = 0x201D;
// Single ones, GBK A1AE and A1AF: no string either.
constexpr char32_t leftSingleQuote = 0x2018;
constexpr char32_t rightSingleQuote = 0x2019;
// What code page 936 makes of the bytes 0x93 and 0x94 where no second byte may follow.
constexpr char32_t lonePlaceholder93 = 0x2893;
constexpr char32_t lonePlaceholder94 = 0x2894;

struct Character
{
    char32_t c = 0;
    Span span;
};

std::optional<Character> characterAt(std::string_view text, std::size_t at)
{
    if (at >= text.size())
        return std::nullopt;
    const auto *s = reinterpret_cast<const std::uint8_t *>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    auto i = static_cast<std::int32_t>(at);
    UChar32 c = 0;
    U8_NEXT(s, i, length, c);
    if (c < 0)
        return std::nullopt;
    return Character {static_cast<char32_t>(c), {at, static_cast<std::size_t>(i)}};
}

std::optional<Character> lastCharacter(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    std::size_t at = text.size() - 1;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        --at;
    return characterAt(text, at);
}

bool isOpening(char32_t c)
{
    if (c == leftQuote || c == leftSingleQuote || c == lonePlaceholder93)
        return true;
    const auto pair = curlyQuoteBytes(c);
    return pair && pair->lead == 0x93;
}

bool isClosing(char32_t c)
{
    if (c == rightQuote || c == rightSingleQuote || c == lonePlaceholder94)
        return true;
    const auto pair = curlyQuoteBytes(c);
    return pair && pair->lead == 0x94;
}

} // namespace

bool mayOpenTypographicQuotes(std::string_view text)
{
    // U+2018, U+201C and U+2893 begin with the byte E2 in UTF-8, the characters of 0x93 xx (U+63C1...
    // U+64DA) with E6.
    if (text.empty())
        return false;
    const auto lead = static_cast<unsigned char>(text.front());
    if (lead != 0xE2 && lead != 0xE6)
        return false;
    const auto first = characterAt(text, 0);
    return first && isOpening(first->c);
}

std::optional<TypographicQuotes> findTypographicQuotes(std::string_view operand)
{
    if (!mayOpenTypographicQuotes(operand))
        return std::nullopt;
    const auto first = characterAt(operand, 0);
    const auto last = lastCharacter(operand);
    const bool closed = last && last->span.begin > 0 && isClosing(last->c);
    const auto merged = curlyQuoteBytes(first->c);
    TypographicQuotes quotes;
    quotes.codePage1252 = first->c != leftQuote && first->c != leftSingleQuote;
    quotes.opening = first->span;
    if (merged && merged->trail == 0x94 && first->span.end == operand.size()) {
        // Both quotes of an empty string in one character.
        quotes.openingText = std::string(2, '"');
        quotes.closing = {operand.size(), operand.size()};
        quotes.pairClear = true;
        return quotes;
    }
    // A character written 0x93 xx is also ordinary, if rare, text in code page 936: it counts
    // as a quote only with its closing quote.
    if (merged && !closed)
        return std::nullopt;

    quotes.openingText = std::string(1, '"');
    bool certain = closed;
    if (merged) {
        // The byte after the quote went into the merged character: a second byte below 0x80
        // is that ASCII character; one above began a double-byte character, lost with it.
        if (merged->trail < 0x80)
            quotes.openingText += static_cast<char>(merged->trail);
        else
            certain = false;
    }
    if (closed) {
        quotes.closing = last->span;
        quotes.closingText = std::string(1, '"');
        const auto closingBytes = curlyQuoteBytes(last->c);
        if (closingBytes)
            certain = false; // the closing quote merged with a character after it
        // Typographic quotes in between would leave the pairing open to doubt.
        for (std::size_t at = first->span.end; at < last->span.begin;) {
            const auto inner = characterAt(operand, at);
            if (!inner)
                break;
            if (isOpening(inner->c) || isClosing(inner->c))
                certain = false;
            at = inner->span.end;
        }
    }
    quotes.pairClear = certain;
    return quotes;
}

} // namespace quorvane::language
