#pragma once

#include "source_range.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::language {

enum class SymbolKind : std::uint8_t { Label, Variable };

enum class OccurrenceRole : std::uint8_t {
    Definition, // "name:" for a label; VAR, or the MOV, POP or TICK that first creates the variable
    // "name:" inside a /* */ block: the engine keeps it as a label only when the block lies in
    // EXEC…ENDE or in an IF block left open, which the text alone does not settle.
    PossibleDefinition,
    Reference, // a use; for a variable also a write that does not create it
    // A string literal equal to a label's name, moved into a variable that a jump uses: the
    // engine may jump to it through the variable.
    PossibleReference,
};

struct Occurrence
{
    SourceRange range; // the name alone, without a label's colon or a string's quotes
    OccurrenceRole role = OccurrenceRole::Reference;

    friend bool operator==(const Occurrence &, const Occurrence &) = default;
};

struct Symbol
{
    SymbolKind kind = SymbolKind::Label;
    std::string name; // as written; labels and variables are case-sensitive
    // Definitions (possible ones among them) first, in the order the engine loads the lines;
    // then the references in the same order.
    std::vector<Occurrence> occurrences;

    // The first definition, which is the one the engine takes; the first possible one when
    // there is no other; nullptr when only referenced.
    const Occurrence *definition() const;
    std::vector<const Occurrence *> references(bool withDefinitions) const;

    friend bool operator==(const Symbol &, const Symbol &) = default;
};

// The labels and variables of a script and its #inc files.
class SymbolIndex
{
public:
    SymbolIndex() = default;
    explicit SymbolIndex(std::vector<Symbol> symbols);

    // In the order the engine loads their first occurrences.
    const std::vector<Symbol> &symbols() const { return m_symbols; }

    const Symbol *find(SymbolKind kind, std::string_view name) const;

    struct Hit
    {
        const Symbol *symbol = nullptr;
        const Occurrence *occurrence = nullptr;
    };
    // The symbol whose name covers the column (its end included, so a caret just behind a
    // name finds it) on a line of the script (file empty) or of an #inc file.
    std::optional<Hit> at(std::string_view file, int line, int column) const;

private:
    struct Position
    {
        std::uint32_t file;
        int line;
        int startColumn;
        int endColumn;
        std::uint32_t symbol;
        std::uint32_t occurrence;
    };

    std::vector<Symbol> m_symbols;
    std::vector<std::uint32_t> m_byName; // symbol indices by kind, then name
    std::vector<std::string> m_files; // sorted
    std::vector<Position> m_positions; // by file, line and column
};

struct RenameCheck
{
    bool allowed = false;
    std::string reason; // Chinese, UTF-8, why a name is refused
    std::string warning; // Chinese, UTF-8, for an allowed name worth a second look (hex-like)
    std::vector<TextEdit> edits; // every occurrence, possible ones included; none when refused
};

// Whether the symbol may be called newName: valid for its kind (a label that can be a jump
// target; a variable that is no register, flag or reserved name and that MOV can create) and
// clashing with no name of that kind already there; with the edits it takes.
RenameCheck checkRename(const SymbolIndex &symbols, const Symbol &symbol, std::string_view newName);

} // namespace quorvane::language
