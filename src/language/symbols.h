#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::language {

// A stretch of one line of the script or of one of its #inc files. Lines and columns count
// from 0, columns in code points, the end exclusive.
struct SourceRange
{
    std::string file; // empty for the script itself, else the #inc name as written
    int line = 0;
    int startColumn = 0;
    int endColumn = 0;

    friend bool operator==(const SourceRange &, const SourceRange &) = default;
};

struct TextEdit
{
    SourceRange range;
    std::string newText; // UTF-8

    friend bool operator==(const TextEdit &, const TextEdit &) = default;
};

enum class SymbolKind : std::uint8_t { Label, Variable };

enum class OccurrenceRole : std::uint8_t {
    Definition, // "name:" for a label; VAR, or a MOV, POP or TICK that creates the variable
    Reference,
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
    // Definitions first, in the order the engine loads the lines, so the first one is the one
    // the engine takes; then the references in the same order.
    std::vector<Occurrence> occurrences;

    const Occurrence *definition() const; // nullptr when only referenced
    std::vector<const Occurrence *> references(bool withDefinitions) const;
};

// The labels and variables of a script and its #inc files.
class SymbolIndex
{
public:
    std::vector<Symbol> &symbols() { return m_symbols; }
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
    std::vector<Symbol> m_symbols;
};

struct RenameCheck
{
    bool allowed = false;
    std::string reason; // Chinese, UTF-8, why a name is refused
    std::string warning; // Chinese, UTF-8, for an allowed name worth a second look (hex-like)
    std::vector<TextEdit> edits; // every occurrence, possible references included
};

// Whether the symbol may be called newName: valid for its kind (a label that can be a jump
// target; a variable that is no register, flag or reserved name) and clashing with no name of
// that kind already there; with the edits it takes.
RenameCheck checkRename(const SymbolIndex &symbols, const Symbol &symbol, std::string_view newName);

} // namespace quorvane::language
