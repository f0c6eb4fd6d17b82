// The operands a catalogue syntax line names, for the syntax shown while operands are typed.
#include "language/syntax_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvane::language {
namespace {

// Cuts each span's text out of the line, so a case compares words instead of offsets.
std::vector<std::string> names(std::string_view syntax)
{
    std::vector<std::string> out;
    for (const Span span : syntaxOperands(syntax))
        out.emplace_back(syntax.substr(span.begin, span.size()));
    return out;
}

// The command's own name is not an operand, and brackets, commas and surrounding spaces belong to
// none. The FIND line ends in ", " yet still gives three operands, so a trailing comma adds no
// empty one.
TEST(SyntaxLine, NamesEachOperand)
{
    const struct
    {
        std::string_view syntax;
        std::vector<std::string> operands;
    } cases[] = {
        {"MOV dest, src [, maxsize]", {"dest", "src", "maxsize"}},
        {"JMP label", {"label"}},
        {"RET", {}},
        {"  PAUSE  ", {}},
        {"GMI addr, info", {"addr", "info"}},
        {"LOG src [,prefix]", {"src", "prefix"}},
        {"ASK \xE9\x97\xAE\xE9\xA2\x98", {"\xE9\x97\xAE\xE9\xA2\x98"}},
        {"FIND addr, what [, maxsize], ", {"addr", "what", "maxsize"}},
        {"", {}},
    };
    for (const auto &test : cases)
        EXPECT_EQ(names(test.syntax), test.operands) << test.syntax;
}

TEST(SyntaxLine, GivesByteSpansOfTheLine)
{
    const auto spans = syntaxOperands("MOV dest, src");
    // Stops the test here on a wrong count, before spans[1] could be read out of range.
    ASSERT_EQ(spans.size(), 2u);
    // The end is one past the last byte: dest fills bytes 4 to 7.
    EXPECT_EQ(spans[0].begin, 4u);
    EXPECT_EQ(spans[0].end, 8u);
    EXPECT_EQ(spans[1].begin, 10u);
    EXPECT_EQ(spans[1].end, 13u);
}

} // namespace
} // namespace quorvane::language
