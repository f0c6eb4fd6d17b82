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
    // A line between EXEC and ENDE: assembler text, in which only {name} is the script's.
    void addAssembler(std::string_view file, int line, std::string_view text, const ReadLine &read);

    // Once, after the last line.
    SymbolIndex finish();

private:
    enum class NameKind : std::uint8_t {
        LabelDefinition,
        PossibleLabelDefinition,
        VariableDefinition,
        Term, // a name in an operand: a variable's when there is one of that name
        LabelOperand, // a plain name where a label is taken: the label's, else a variable's
        LabelString, // the text inside the quotes of "mov holder, "name""
    };

    // The lines that hold names, each once.
    struct NamedLine
    {
        std::string_view text;
        std::uint32_t file;
        int line;
    };

    // Byte offsets into its line, kept small: a script has many.
    struct Name
    {
        NameKind kind;
        std::uint32_t line; // into m_lines
        std::uint32_t begin;
        std::uint32_t end;
        std::uint32_t holderBegin = 0; // for LabelString
        std::uint32_t holderEnd = 0;
    };

    std::uint32_t fileIndex(std::string_view file);
    std::uint32_t lineIndex(std::string_view file, int line, std::string_view text);
    void add(NameKind kind, std::uint32_t line, Span span, Span holder = {});
    void addTerms(std::uint32_t line, Span operand, bool placeholders = false);
    void addPlaceholders(std::uint32_t line, Span text);
    std::string_view textOf(const Name &name) const;

    const CommandSet &m_commands;
    std::vector<std::string_view> m_files;
    std::uint32_t m_lastFile = 0;
    std::vector<NamedLine> m_lines;
    std::vector<Name> m_names;
    std::vector<Span> m_operands;
};

} // namespace quorvane::language
