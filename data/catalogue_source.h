#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

struct CatalogueSourceCommand
{
    std::string name; // UTF-8
    std::string syntax;
    std::string description;
};

struct CatalogueSource
{
    std::vector<CatalogueSourceCommand> commands;
    std::string error; // empty when every line is sound; else the first bad line and why
};

// One command a line: name, syntax and description, separated by tabs. A line that is
// "#" alone or starts with "# " is a comment; #INC is a command. Refuses a line that the
// program would not show whole or in the right place: a syntax over 99 or a description over
// 1023 bytes in code page 936, a character that code page lacks, a name that repeats or that
// does not follow the one before in byte order.
CatalogueSource readCatalogueSource(std::string_view text);

} // namespace quorvane
