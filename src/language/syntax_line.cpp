/*
 * Splits a catalogue syntax line at its commas, after skipping the command's name, and trims each
 * piece to the operand's own span.
 */
#include "syntax_line.h"

namespace quorvane::language {
namespace {

bool isFiller(char c)
{
    return c == ' ' || c == '\t' || c == '[' || c == ']';
}

} // namespace

std::vector<Span> syntaxOperands(std::string_view syntax)
{
    std::vector<Span> operands;
    std::size_t i = 0;
    while (i < syntax.size() && (syntax[i] == ' ' || syntax[i] == '\t'))
        ++i;
    while (i < syntax.size() && syntax[i] != ' ' && syntax[i] != '\t')
        ++i;
    while (i < syntax.size()) {
        std::size_t end = syntax.find(',', i);
        if (end == std::string_view::npos)
            end = syntax.size();
        Span operand {i, end};
        // Brackets count as filler at both ends: in "MOV dest, src [, maxsize]" the piece " src ["
        // shrinks to "src" and " maxsize]" to "maxsize".
        while (operand.begin < operand.end && isFiller(syntax[operand.begin]))
            ++operand.begin;
        while (operand.end > operand.begin && isFiller(syntax[operand.end - 1]))
            --operand.end;
        if (!operand.empty())
            operands.push_back(operand);
        i = end + 1;
    }
    return operands;
}

} // namespace quorvane::language
