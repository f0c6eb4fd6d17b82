#pragma once

#include "language.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// The language every later text is given in; chosen once, before anything is shown.
void setTextLanguage(Language language);
Language textLanguage();

// The command-line front ends' choice: --lang's language, else the user's. A language a client
// asks for later (the server's "locale") counts only where --lang gave none.
void chooseCommandLineLanguage(std::optional<Language> option);
void takeClientLanguage(std::string_view locale);

// A message in the chosen language: its translation, else the Chinese source itself. "{0}",
// "{1}"... in the text stand for the arguments, in whatever order the translation has them.
std::string translated(std::string_view source,
                       std::initializer_list<std::string_view> arguments = {});
std::string translatedIn(Language language, std::string_view source,
                         std::initializer_list<std::string_view> arguments = {});

// Marks a text of a table as one to translate; the table's reader looks it up with
// translationOf.
constexpr std::string_view translatable(std::string_view source)
{
    return source;
}

// A text without arguments in the language, for tables built once: it stays valid for the
// whole run.
std::string_view translationOf(Language language, std::string_view source);

// A catalogue command's description in the chosen language, looked up by name in any letter
// case; empty when that language has none (Chinese descriptions are the catalogue file's own).
std::string_view commandDescription(std::string_view name);
std::string_view commandDescriptionIn(Language language, std::string_view name);

// The description to show for a command: the chosen language's, else the catalogue's.
std::string describedCommand(std::string_view name, std::string_view catalogueDescription);

} // namespace quorvane
