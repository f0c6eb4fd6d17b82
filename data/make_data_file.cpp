// Turns the UTF-8 sources of the shipped data files into the code page 936 files the
// program reads: the command catalogue, through the program's own catalogue write, and
// the example scripts, with CR LF line ends.
#include "catalogue/catalogue_file.h"
#include "platform/code_page.h"
#include "platform/file_io.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace quorvane;

std::vector<std::string> splitLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

int fail(const std::string &message)
{
    std::fprintf(stderr, "make_data_file: %s\n", message.c_str());
    return 1;
}

// One command a line: name, syntax and description, separated by tabs. A line that is
// "#" alone or starts with "# " is a comment; #INC is a command.
int makeCatalogue(const std::string &source, const std::filesystem::path &target)
{
    std::vector<CatalogueEntry> entries;
    int index = 0;
    for (const auto &line : splitLines(source)) {
        if (line.empty() || line == "#" || line.starts_with("# "))
            continue;
        const auto firstTab = line.find('\t');
        const auto secondTab = line.find('\t', firstTab + 1);
        if (firstTab == std::string::npos || secondTab == std::string::npos)
            return fail("line without three fields: " + line);
        const std::string key = std::to_string(index++);
        entries.push_back({commandsSection, key, line.substr(0, firstTab)});
        entries.push_back({argsSection, key, line.substr(firstTab + 1, secondTab - firstTab - 1)});
        entries.push_back({infoSection, key, line.substr(secondTab + 1)});
    }
    entries.insert(entries.begin(),
                   {totalSection, std::string(highestIndexKey), std::to_string(index - 1)});

    std::error_code error;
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
    const auto bytes = encodeCodePage(text);
    if (!bytes)
        return fail("a character that code page 936 cannot hold");
    return replaceFileContent(target, *bytes) ? 0 : fail("cannot write " + target.string());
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
