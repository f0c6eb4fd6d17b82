#pragma once

// Where a check puts what it finds. A check reports into Findings and never reads them; the
// analyzer gathers every check's findings after all have run.

#include "columns.h"
#include "diagnostic.h"
#include "line_reader.h"

#include <string>
#include <string_view>
#include <vector>

namespace quorvane::language {

// One of the script's engine lines, or a line as a check imagines it.
struct LineRef
{
    int number = 0;
    std::string_view text;
};

class Findings
{
public:
    // The finding covers at least one character.
    Diagnostic &report(LineRef line, Span span, Severity severity, std::string_view code,
                       std::string message);
    // The code-point column of a byte of the line.
    int column(LineRef line, std::size_t byte);

    // For the analyzer once every check has run.
    std::vector<Diagnostic> take() { return std::move(m_found); }
    // Moves another's findings, or one finding, after these.
    void append(Findings &&other);
    void append(Diagnostic &&finding) { m_found.push_back(std::move(finding)); }

private:
    std::vector<Diagnostic> m_found;
    // Columns of one line are mostly asked for left to right: one counter per line goes on
    // from the last one asked.
    LineRef m_columnLine {-1, {}};
    ColumnCounter m_columns {std::string_view()};
};

} // namespace quorvane::language
