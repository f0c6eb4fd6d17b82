/*
 * Turns the Windows display language of the user into a locale name, or nullopt when the system
 * gives no name for it.
 */
#include "user_language.h"

#include <windows.h>

namespace quorvane {

std::optional<std::string> userInterfaceLanguage()
{
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    const LCID locale = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
    // The result counts the terminating null; 0 means failure.
    if (LCIDToLocaleName(locale, name, LOCALE_NAME_MAX_LENGTH, 0) <= 0)
        return std::nullopt;
    // Locale names are ASCII.
    std::string text;
    for (const wchar_t *c = name; *c; ++c)
        text.push_back(static_cast<char>(*c));
    return text;
}

} // namespace quorvane
