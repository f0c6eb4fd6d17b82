/*
 * Holds the language chosen for the run and looks texts up in it. translated finds the source
 * text's translation and then fills in the arguments; a message without a translation comes out in
 * Chinese, so a lookup cannot fail. chooseCommandLineLanguage has to run before
 * takeClientLanguage, because it sets both the language and the flag that tells whether a client
 * may still change it.
 */
#include "translation.h"

#include "language/ascii_text.h"
#include "text_tables.h"

#include <atomic>
#include <unordered_map>

namespace quorvane {
namespace {

// Atomic, so one thread may look texts up while another sets the language.
std::atomic<Language> chosenLanguage {Language()};
std::atomic<bool> chosenByOption = false;

using TextMap = std::unordered_map<std::string_view, std::string_view>;

struct LanguageMaps
{
    TextMap messages;
    TextMap descriptions; // by upper-case name
};

// Built at the first lookup in a language other than Chinese, once for the whole run.
const LanguageMaps &mapsOf(Language language)
{
    // The initialiser of a static local runs once even when threads arrive together, and the maps
    // are not changed afterwards, so lookups need no lock. Maps are added in the order of
    // languageTexts(), which is what makes language.index() the right subscript. They hold views,
    // so the tables' characters must outlive them.
    static const std::vector<LanguageMaps> maps = [] {
        std::vector<LanguageMaps> all;
        for (const translation::LanguageTexts &texts : translation::languageTexts()) {
            LanguageMaps one;
            for (const translation::TextPair &pair : texts.messages)
                one.messages.emplace(pair.source, pair.text);
            for (const translation::TextPair &pair : texts.descriptions)
                one.descriptions.emplace(pair.source, pair.text);
            all.push_back(std::move(one));
        }
        return all;
    }();
    return maps[language.index()];
}

std::string substituted(std::string_view text, std::initializer_list<std::string_view> arguments)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only one digit between braces counts as a placeholder. With a single argument, "{0}" is
        // replaced while "{1}" and "{10}" stay as written. Arguments are appended without being
        // scanned, so a "{0}" inside one is not replaced in turn.
        if (text[i] == '{' && i + 2 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9'
            && text[i + 2] == '}') {
            const auto argument = static_cast<std::size_t>(text[i + 1] - '0');
            if (argument < arguments.size()) {
                result.append(arguments.begin()[argument]);
                // Passes the digit and the brace; the loop's own ++i passes the third character.
                i += 2;
                continue;
            }
        }
        result.push_back(text[i]);
    }
    return result;
}

} // namespace

void setTextLanguage(Language language)
{
    chosenLanguage = language;
}

Language textLanguage()
{
    return chosenLanguage;
}

void chooseCommandLineLanguage(std::optional<Language> option)
{
    setTextLanguage(commandLineLanguage(option));
    chosenByOption = option.has_value();
}

void takeClientLanguage(std::string_view locale)
{
    if (!chosenByOption)
        setTextLanguage(localeLanguage(locale));
}

// Without a translation the caller's own view comes back, valid only as long as the text it was
// given.
std::string_view translationOf(Language language, std::string_view source)
{
    if (language.isChinese())
        return source;
    const TextMap &messages = mapsOf(language).messages;
    const auto found = messages.find(source);
    return found == messages.end() ? source : found->second;
}

std::string translatedIn(Language language, std::string_view source,
                         std::initializer_list<std::string_view> arguments)
{
    return substituted(translationOf(language, source), arguments);
}

std::string translated(std::string_view source, std::initializer_list<std::string_view> arguments)
{
    return translatedIn(textLanguage(), source, arguments);
}

std::string_view commandDescriptionIn(Language language, std::string_view name)
{
    if (language.isChinese())
        return {};
    const TextMap &descriptions = mapsOf(language).descriptions;
    // The name is trimmed and put in upper case, but the keys are taken as the table has them, so
    // a key in another case would not be found. The temporary string may go afterwards: the view
    // returned points into the table.
    const auto found = descriptions.find(language::toUpperAscii(language::trimmed(name)));
    return found == descriptions.end() ? std::string_view() : found->second;
}

std::string_view commandDescription(std::string_view name)
{
    return commandDescriptionIn(textLanguage(), name);
}

std::string describedCommand(std::string_view name, std::string_view catalogueDescription)
{
    const std::string_view description = commandDescription(name);
    return std::string(description.empty() ? catalogueDescription : description);
}

} // namespace quorvane
