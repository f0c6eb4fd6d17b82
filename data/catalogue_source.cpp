/*
 * Turns the catalogue's text into a list of commands in one pass, stopping at the first line that
 * breaks a rule. Fields are encoded to code page 936 only for the checks; the list keeps the
 * strings as they were read. The names seen and the previous name carry over between lines, so
 * whether a line passes also depends on those above it.
 */
#include "catalogue_source.h"

#include "catalogue/catalogue_file.h"
#include "platform/code_page.h"

#include <set>

namespace quorvane {

CatalogueSource readCatalogueSource(std::string_view text)
{
    CatalogueSource source;
    std::set<std::string> names;
    std::string previous;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string line(text.substr(start, end - start));
        start = end + 1;
        // Counted before blank lines and comments are skipped, so that an error gives the line's
        // place in the text.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line == "#" || line.starts_with("# "))
            continue;

        // Returns a fresh result, so a refusal also drops the commands already read.
        const auto refuse = [&](const std::string &why) {
            return CatalogueSource {
                {}, "line " + std::to_string(lineNumber) + ": " + why + ": " + line};
        };
        const auto firstTab = line.find('\t');
        // Without a first tab this is npos too, so one test covers both cases. A third tab stays
        // in the description.
        const auto secondTab =
            firstTab == std::string::npos ? firstTab : line.find('\t', firstTab + 1);
        if (secondTab == std::string::npos)
            return refuse("not three fields");
        CatalogueSourceCommand command {line.substr(0, firstTab),
                                        line.substr(firstTab + 1, secondTab - firstTab - 1),
                                        line.substr(secondTab + 1)};
        const auto name = encodeCodePage(command.name);
        const auto syntax = encodeCodePage(command.syntax);
        const auto description = encodeCodePage(command.description);
        if (!name || !syntax || !description)
            return refuse("a character that code page 936 cannot hold");
        if (name->empty())
            return refuse("no name");
        // The program reads these two through buffers of syntaxLimit and infoLimit bytes.
        if (syntax->size() > syntaxLimit - 1)
            return refuse("syntax over " + std::to_string(syntaxLimit - 1) + " bytes");
        if (description->size() > infoLimit - 1)
            return refuse("description over " + std::to_string(infoLimit - 1) + " bytes");
        // Comes before the order test, so that A, B, A is reported as a repeat.
        if (!names.insert(name->bytes()).second)
            return refuse("the name repeats");
        // std::string compares as unsigned bytes.
        if (name->bytes() < previous)
            return refuse("the name is out of byte order");
        previous = name->bytes();
        source.commands.push_back(std::move(command));
    }
    return source;
}

} // namespace quorvane
