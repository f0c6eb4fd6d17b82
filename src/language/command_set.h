#pragma once

#include "language_rules.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvane::language {

struct CatalogueCommand
{
    std::string name; // UTF-8, as the catalogue stores it
    std::string syntax; // the syntax line, such as "MOV dest, src [, maxsize]"
    std::string description = {}; // empty when not read
};

// The operand counts a syntax line allows: "[...]" marks optional operands. nullopt when
// the line cannot be read that way (prose, "…", alternatives).
std::optional<OperandCountMask> parseOperandCounts(std::string_view syntax);

// The commands a script may use: those of the catalogue, with the counts their syntax lines
// allow, and those of the engine's own table.
class CommandSet
{
public:
    CommandSet()
        : CommandSet(std::vector<CatalogueCommand>())
    { } // the engine's own only
    explicit CommandSet(const std::vector<CatalogueCommand> &catalogue);

    struct Command
    {
        bool inCatalogue = false;
        std::optional<OperandCountMask> syntaxCounts; // from the catalogue's syntax line
        OperandCountMask engineCounts = 0; // 0 when the engine's table lacks the name
        std::string displayName; // as the catalogue writes it, else upper case
        int catalogueIndex = -1; // the first entry of the name in the catalogue

        // The operand counts the engine reads the line with: its own table's, else the
        // syntax line's; 0 when neither says.
        OperandCountMask counts() const
        {
            return engineCounts ? engineCounts : syntaxCounts.value_or(0);
        }
        // A command of at most one operand takes the whole text after its name as that
        // operand, commas and all.
        bool splitsAtCommas() const
        {
            const OperandCountMask mask = counts();
            return mask == 0 || mask >= countBit(2);
        }
    };

    // nullptr for a word neither the catalogue nor the engine knows.
    const Command *find(std::string_view lowerName) const;

    // The catalogue's entries as given, by index.
    const std::vector<CatalogueCommand> &catalogue() const { return m_catalogue; }

private:
    std::unordered_map<std::string, Command> m_commands;
    std::vector<CatalogueCommand> m_catalogue;
};

} // namespace quorvane::language
