/*
 * Decides which language to speak from an option, the platform or a locale name. A Language is
 * just an index into translation::languageTexts(), where entry 0 is Chinese, so Language() needs
 * no lookup. Locale names are cut to a lower-case primary code before they are compared with the
 * table's codes.
 */
#include "language.h"

#include "language/ascii_text.h"
#include "platform/user_language.h"
#include "text_tables.h"

#include <cstdlib>

namespace quorvane {
namespace {

// "en_US.UTF-8@euro" and "zh-Hans-CN" name their language before the first separator.
std::string primaryCode(std::string_view locale)
{
    return language::toLowerAscii(locale.substr(0, locale.find_first_of("_-.@")));
}

} // namespace

std::optional<Language> Language::fromCode(std::string_view code)
{
    const std::string primary = primaryCode(code);
    const auto languages = translation::languageTexts();
    for (std::size_t index = 0; index < languages.size(); ++index)
        if (languages[index].code == primary)
            return Language(index);
    return std::nullopt;
}

// Falls back to Chinese if the table holds no "en", so callers need no check of their own.
Language Language::english()
{
    return fromCode("en").value_or(Language());
}

std::vector<Language> Language::all()
{
    std::vector<Language> languages;
    for (std::size_t index = 0; index < translation::languageTexts().size(); ++index)
        languages.push_back(Language(index));
    return languages;
}

std::string_view Language::code() const
{
    return translation::languageTexts()[m_index].code;
}

Language localeLanguage(std::string_view locale)
{
    const std::string primary = primaryCode(locale);
    // "C.UTF-8" has been cut to "c" by now, so it is caught here too. "fr_FR" passes on and, with
    // no table of its own, ends as English.
    if (primary.empty() || primary == "c" || primary == "posix")
        return Language();
    return Language::fromCode(primary).value_or(Language::english());
}

Language environmentLanguage(const std::function<const char *(const char *)> &getenv)
{
    for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char *value = getenv(name);
        if (!value || !*value)
            continue;
        std::string_view locale(value);
        // LANGUAGE is a list, "de:en", in the order the user prefers.
        if (std::string_view(name) == "LANGUAGE")
            locale = locale.substr(0, locale.find(':'));
        // A list such as ":en" has an empty first entry; the loop then goes on to LC_ALL instead
        // of taking "en".
        if (!locale.empty())
            return localeLanguage(locale);
    }
    return Language();
}

Language commandLineLanguage(std::optional<Language> option)
{
    if (option)
        return *option;
    if (const auto locale = userInterfaceLanguage())
        return localeLanguage(*locale);
    return environmentLanguage([](const char *name) -> const char * { return std::getenv(name); });
}

} // namespace quorvane
