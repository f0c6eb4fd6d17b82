#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// A language the program speaks: Chinese, the source of every text, or one that has
// translations ("en").
class Language
{
public:
    constexpr Language() = default; // Chinese

    // The language of a code or locale name ("en", "en_US.UTF-8", "zh-CN"); nullopt when the
    // program has no translations for it.
    static std::optional<Language> fromCode(std::string_view code);
    static Language english();
    static std::vector<Language> all(); // Chinese first, each at its index()

    std::string_view code() const;
    bool isChinese() const { return m_index == 0; }
    std::size_t index() const { return m_index; }

    friend bool operator==(Language, Language) = default;

private:
    explicit Language(std::size_t index)
        : m_index(index)
    { }

    std::size_t m_index = 0;
};

// The language a locale name asks for: Chinese when it names Chinese, is "C" or "POSIX" or is
// empty; else its own when the program has it, else English.
Language localeLanguage(std::string_view locale);

// The language the environment asks for, as programs read it: LANGUAGE's first entry, LC_ALL,
// LC_MESSAGES, LANG; the first that is set and not empty decides. getenv gives a variable's
// value or nullptr.
Language environmentLanguage(const std::function<const char *(const char *)> &getenv);

// The command-line front ends: --lang's language where it was given, else the user's (the
// environment's, on Windows the user interface language). The window takes --lang's alone.
Language commandLineLanguage(std::optional<Language> option);

} // namespace quorvane
