// Turns the UTF-8 sources of the shipped data files into the code page 936 files the
// program reads: the command catalogue, through the program's own catalogue write, and
// the example scripts, with CR LF line ends.
#include "catalogue/catalogue_file.h"
#include "catalogue_source.h"
#include "platform/code_page.h"
#include "platform/file_io.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace quorvane;

// Blank lines inside the text are kept, but a final line break adds no empty line after it:
// "a\r\nb\n" gives "a" and "b", and empty text gives nothing.
std::vector<std::string> splitLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // Dropping the CR makes LF and CR LF sources come out alike; otherwise makeScript would
        // write CR CR LF.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// Returns 1 so that a caller can report and give main its exit status in one statement.
int fail(const std::string &message)
{
    std::fprintf(stderr, "make_data_file: %s\n", message.c_str());
    return 1;
}

// Refuses the whole catalogue at the first bad source line, so no half-checked file ships.
int makeCatalogue(const std::string &text, const std::filesystem::path &target)
{
    const CatalogueSource source = readCatalogueSource(text);
    if (!source.error.empty())
        return fail(source.error);
    std::vector<CatalogueEntry> entries;
    int index = 0;
    for (const auto &command : source.commands) {
        // One key, counted from 0, ties a command's name, syntax line and description together
        // across the three sections.
        const std::string key = std::to_string(index++);
        entries.push_back({commandsSection, key, command.name});
        entries.push_back({argsSection, key, command.syntax});
        entries.push_back({infoSection, key, command.description});
    }
    // The stored number is the highest index, not the count: three commands give 2, and none give
    // -1. It is known only after the loop, hence the insert at the front.
    entries.insert(entries.begin(),
                   {totalSection, std::string(highestIndexKey), std::to_string(index - 1)});

    std::error_code error;
    // Entries are written as an update of the file, so removing the old one keeps commands of a
    // longer earlier catalogue from surviving. A missing target is no error here.
    std::filesystem::remove(target, error);
    switch (writeCatalogue(target, entries)) {
    case CatalogueWrite::Written:
        return 0;
    case CatalogueWrite::Unrepresentable:
        return fail("a character that code page 936 cannot hold");
    case CatalogueWrite::Refused:
    case CatalogueWrite::WriteFailed:
        break;
    }
    return fail("cannot write " + target.string());
}

int makeScript(const std::string &source, const std::filesystem::path &target)
{
    std::string text;
    for (const auto &line : splitLines(source))
        text += line + "\r\n";
    // The whole text is encoded before the target is touched, so a refused script leaves an
    // existing file as it was.
    const auto bytes = encodeCodePage(text);
    if (!bytes)
        return fail("a character that code page 936 cannot hold");
    return replaceFileContent(target, bytes->bytes()) ? 0 : fail("cannot write " + target.string());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4)
        return fail("usage: make_data_file catalogue|script SOURCE TARGET");
    const std::string kind = argv[1];
    const auto source = readFileBytes(argv[2]);
    if (!source)
        return fail(std::string("cannot read ") + argv[2]);
    if (kind == "catalogue")
        return makeCatalogue(*source, argv[3]);
    if (kind == "script")
        return makeScript(*source, argv[3]);
    return fail("unknown kind " + kind);
}
