#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::language {

enum class FoldKind : std::uint8_t {
    BlockComment, // /* ... */ over several lines
    IfBlock, // an IF command to its ENDIF
    AssemblerBlock, // EXEC to ENDE
};

// Lines count from 0; both ends are lines of the block.
struct Fold
{
    int startLine = 0;
    int endLine = 0;
    FoldKind kind = FoldKind::BlockComment;

    friend bool operator==(const Fold &, const Fold &) = default;
};

// An #inc line's file name: columns in code points, inside the quotes.
struct IncludeLink
{
    int line = 0;
    int startColumn = 0;
    int endColumn = 0;
    std::string name;

    friend bool operator==(const IncludeLink &, const IncludeLink &) = default;
};

// The shape of a script as a reader moves through it, read as the engine reads its lines.
struct DocumentOutline
{
    std::vector<Fold> folds; // by start line; inner blocks after the ones around them
    std::vector<IncludeLink> includes; // in line order
};

DocumentOutline outlineDocument(std::string_view text);

} // namespace quorvane::language
