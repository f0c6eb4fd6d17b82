#pragma once

#include "line_reader.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quorvane::language {

// EXEC opens a block of assembler text and ENDE closes it, wherever they stand: a command line
// between them is assembled, not run. inBlock is whether a block is open before the line. The
// one rule of EXEC…ENDE: the block model applies it to a document, the lexer carries it from
// line to line.
constexpr bool isAssemblerLine(bool inBlock, std::string_view lowerCommand)
{
    return inBlock && lowerCommand != "exec" && lowerCommand != "ende";
}
constexpr bool isInAssemblerAfter(bool inBlock, std::string_view lowerCommand)
{
    return lowerCommand == "exec" || (inBlock && lowerCommand != "ende");
}

// One of the engine's lines as the reader took it.
struct ScriptLine
{
    std::string_view text;
    ReadLine read;
};

// An IF command and the ENDIF that the engine's scan pairs it with.
struct IfPair
{
    std::size_t opener = 0;
    std::size_t endif = 0;
};

// EXEC to ENDE; end is the line count when no ENDE closes the block.
struct AssemblerSpan
{
    std::size_t exec = 0;
    std::size_t end = 0;
};

// The blocks of a script, computed once from its lines.
//
// IF blocks are paired as the engine pairs them while it skips a block: a forward scan in
// which every line that starts with "if" opens a nested IF (a label such as if_ok: too, and
// the lines of /* */ blocks, which it scans as well), "endif" alone closes the innermost one
// and "else" alone is the innermost one's ELSE. Whether the scan compares in letter case is
// not settled, so it runs in both readings: an IF counts as unclosed only when neither
// reading finds its end.
class BlockModel
{
public:
    BlockModel() = default;
    explicit BlockModel(std::span<const ScriptLine> lines);

    // A command line between EXEC and ENDE: assembler text, not a command.
    bool isAssembler(std::size_t line) const
    {
        return line < m_assembler.size() && m_assembler[line];
    }
    const std::vector<AssemblerSpan> &assemblerSpans() const { return m_assemblerSpans; }

    // An IF command, or an ELSE command, whose end the engine's scan does not find in either
    // reading of letter case.
    bool isUnclosed(std::size_t line) const { return line < m_unclosed.size() && m_unclosed[line]; }
    // An ELSE or ENDIF command that no IF command before it opened.
    bool isStray(std::size_t line) const { return line < m_stray.size() && m_stray[line]; }
    // The IF command an ELSE or ENDIF command belongs to by the nesting of the commands: the
    // nearest one before it that no ENDIF closes.
    std::optional<std::size_t> openingIf(std::size_t closer) const;
    // IF commands with the ENDIF the engine's scan (letter case aside) pairs them with.
    const std::vector<IfPair> &ifPairs() const { return m_ifPairs; }

private:
    std::vector<bool> m_assembler;
    std::vector<AssemblerSpan> m_assemblerSpans;
    std::vector<bool> m_unclosed;
    std::vector<bool> m_stray;
    std::vector<std::optional<std::size_t>> m_openingIf; // for ELSE and ENDIF commands
    std::vector<IfPair> m_ifPairs;
};

} // namespace quorvane::language
