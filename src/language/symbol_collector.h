#pragma once

#include "command_set.h"
#include "line_reader.h"
#include "symbols.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace quorvane::language {

// Gathers the names of a script's lines as the analyzer reads them, in the order the engine
// loads the lines, and settles what each one is once every line is known. The texts given
// must outlive the collector.
class SymbolCollector
{
public:
    explicit SymbolCollector(const CommandSet &commands)
        : m_commands(commands)
    { }

    // file is empty for the script, else the #inc name as written.
    void addLabel(std::string_view file, int line, std::string_view text, Span name, bool possible);
    // A command line outside EXEC…ENDE. firstDefines: the analyzer found that its first
    // operand declares a variable (VAR) or creates one for the first time (MOV, POP, TICK).
    void addCommand(std::string_view file, int line, std::string_view text, const ReadLine &read,
                    std::string_view lowerWord, bool firstDefines);

    SymbolIndex finish() const;

private:
    enum class NameKind : std::uint8_t {
        LabelDefinition,
        PossibleLabelDefinition,
        VariableDefinition,
        Term, // a name in an operand: a variable's when there is one of that name
        LabelOperand, // a plain name where a label is taken: the label's, else a variable's
        LabelString, // the text inside the quotes of "mov holder, "name""
    };

    struct Name
    {
        NameKind kind;
        std::uint32_t file;
        int line;
        std::string_view text; // the whole line
        Span span;
        std::string_view holder; // for LabelString
    };

    std::uint32_t fileIndex(std::string_view file);
    void addTerms(std::uint32_t file, int line, std::string_view text, Span operand);

    const CommandSet &m_commands;
    std::vector<std::string_view> m_files;
    std::uint32_t m_lastFile = 0;
    std::vector<Name> m_names;
    std::vector<Span> m_operands;
};

} // namespace quorvane::language
