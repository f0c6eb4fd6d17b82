#pragma once

#include <span>
#include <string_view>

namespace quorvane::translation {

struct TextPair
{
    std::string_view source; // the Chinese text, or a command's name
    std::string_view text;
};

// One language's texts, compiled from its PO file and its command descriptions.
struct LanguageTexts
{
    std::string_view code; // "zh", "en"
    std::span<const TextPair> messages;
    std::span<const TextPair> descriptions;
};

// Chinese first: it is the source of every message and has no table of its own.
std::span<const LanguageTexts> languageTexts();

} // namespace quorvane::translation
