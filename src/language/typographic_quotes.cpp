#include "typographic_quotes.h"

#include "curly_quote_bytes.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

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
// The first two bytes of “ ” ‘ ’ in UTF-8, E2 80, as code page 936 reads them; their third
// (9C, 9D, 98, 99) stands alone as the placeholder U+2800 + the byte.
constexpr char32_t utf8QuoteStart = 0x9225;
constexpr char32_t placeholderBase = 0x2800;

// The last bytes of a pair of quotes in UTF-8.
struct Utf8Pair
{
    std::uint8_t opening = 0;
    std::uint8_t closing = 0;
    QuoteForm form = QuoteForm::Utf8;
};
constexpr Utf8Pair utf8Pairs[] = {{0x9C, 0x9D, QuoteForm::Utf8},
                                  {0x98, 0x99, QuoteForm::Utf8Single}};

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

bool isLonePlaceholder(char32_t c, std::uint8_t byte)
{
    return c == placeholderBase + byte;
}

// The third byte of a UTF-8 quote, alone or merged into the byte after it.
bool isUtf8QuoteEnd(char32_t c, std::uint8_t lead)
{
    if (isLonePlaceholder(c, lead))
        return true;
    const auto pair = curlyQuoteBytes(c);
    return pair && pair->lead == lead;
}

// A quote in UTF-8 at `at` whose last byte is lead: 鈥 and that byte, as one span.
std::optional<Span> utf8QuoteAt(std::string_view text, std::size_t at, std::uint8_t lead)
{
    const auto start = characterAt(text, at);
    if (!start || start->c != utf8QuoteStart)
        return std::nullopt;
    const auto end = characterAt(text, start->span.end);
    if (!end || !isUtf8QuoteEnd(end->c, lead))
        return std::nullopt;
    return Span {at, end->span.end};
}

// The text after a quote whose byte merged into the character after it: a second byte
// below 0x80 is that ASCII character; nullopt for one above, which began a double-byte
// character, lost with it.
std::optional<std::string> mergedText(char32_t c)
{
    const auto merged = curlyQuoteBytes(c);
    if (!merged)
        return std::string();
    if (merged->trail >= 0x80)
        return std::nullopt;
    return std::string(1, static_cast<char>(merged->trail));
}

// The operand between UTF-8 quotes of one pair, as code page 936 reads them.
std::optional<TypographicQuotes> findUtf8Quotes(std::string_view operand, const Utf8Pair &pair)
{
    const auto opening = utf8QuoteAt(operand, 0, pair.opening);
    if (!opening)
        return std::nullopt;
    TypographicQuotes quotes;
    quotes.form = pair.form;
    quotes.opening = *opening;
    const char32_t openingEnd = lastCharacter(operand.substr(0, opening->end))->c;
    // “” itself: the opening's last byte took the E2 of the closing quote, whose 80 then stands
    // alone (as €).
    if (const auto merged = curlyQuoteBytes(openingEnd); merged && merged->trail == 0xE2) {
        const auto euro = characterAt(operand, opening->end);
        const auto end = euro ? characterAt(operand, euro->span.end) : std::nullopt;
        if (euro && euro->c == 0x20AC && end && isUtf8QuoteEnd(end->c, pair.closing)
            && end->span.end == operand.size()) {
            quotes.opening = {0, operand.size()};
            quotes.openingText = std::string(2, '"');
            quotes.closing = {operand.size(), operand.size()};
            quotes.pairClear = isLonePlaceholder(end->c, pair.closing);
            return quotes;
        }
    }
    // The closing quote: 鈥 and its last byte end the operand.
    std::optional<Span> closing;
    if (const auto last = lastCharacter(operand); last && last->span.begin > opening->end) {
        const auto before = lastCharacter(operand.substr(0, last->span.begin));
        if (before && before->span.begin >= opening->end)
            closing = utf8QuoteAt(operand, before->span.begin, pair.closing);
    }
    // A merged opening byte is also ordinary, if rare, text: a quote only with its closing one.
    if (!isLonePlaceholder(openingEnd, pair.opening) && !closing)
        return std::nullopt;
    const auto after = mergedText(openingEnd);
    quotes.openingText = "\"" + after.value_or("");
    bool certain = after.has_value() && closing.has_value();
    if (closing) {
        quotes.closing = *closing;
        quotes.closingText = "\"";
        const char32_t closingEnd = lastCharacter(operand)->c;
        if (!isLonePlaceholder(closingEnd, pair.closing))
            certain = false; // the closing quote merged with a character after it
        for (std::size_t at = opening->end; at < closing->begin;) {
            const auto inner = characterAt(operand, at);
            if (!inner)
                break;
            if (inner->c == utf8QuoteStart)
                certain = false;
            at = inner->span.end;
        }
    }
    quotes.pairClear = certain;
    return quotes;
}

} // namespace

bool mayOpenTypographicQuotes(std::string_view text)
{
    // U+2018, U+201C and U+2893 begin with the byte E2 in UTF-8, the characters of 0x93 xx
    // (U+63C1... U+64DA) with E6, 鈥 (U+9225) with E9.
    if (text.empty())
        return false;
    const auto lead = static_cast<unsigned char>(text.front());
    if (lead != 0xE2 && lead != 0xE6 && lead != 0xE9)
        return false;
    const auto first = characterAt(text, 0);
    return first
        && (isOpening(first->c)
            || std::any_of(std::begin(utf8Pairs), std::end(utf8Pairs), [&](const Utf8Pair &pair) {
                   return utf8QuoteAt(text, 0, pair.opening).has_value();
               }));
}

std::optional<TypographicQuotes> findTypographicQuotes(std::string_view operand)
{
    if (!mayOpenTypographicQuotes(operand))
        return std::nullopt;
    if (static_cast<unsigned char>(operand.front()) == 0xE9) {
        for (const Utf8Pair &pair : utf8Pairs) {
            if (auto quotes = findUtf8Quotes(operand, pair))
                return quotes;
        }
        return std::nullopt;
    }
    const auto first = characterAt(operand, 0);
    const auto last = lastCharacter(operand);
    const bool closed = last && last->span.begin > 0 && isClosing(last->c);
    const auto merged = curlyQuoteBytes(first->c);
    TypographicQuotes quotes;
    if (first->c != leftQuote && first->c != leftSingleQuote)
        quotes.form = QuoteForm::CodePage1252;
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
