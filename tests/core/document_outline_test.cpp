// The blocks a reader folds and the #inc names an editor links, as the engine reads the lines.
#include "language/document_outline.h"

#include <gtest/gtest.h>

namespace quorvane::language {
namespace {

struct OutlineCase
{
    const char *what;
    std::string text;
    std::vector<Fold> folds;
};

class Outline : public ::testing::TestWithParam<OutlineCase>
{
};

TEST_P(Outline, FoldsTheBlocks)
{
    EXPECT_EQ(outlineDocument(GetParam().text).folds, GetParam().folds) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    DocumentOutline, Outline,
    ::testing::Values(
        OutlineCase {"a block comment over three lines",
                     "mov x, 1\r\n/* a\r\nbb\r\n*/\r\nret",
                     {{1, 3, FoldKind::BlockComment}}},
        OutlineCase {"a one-character line ends a block comment, as the engine "
                     "reads it",
                     "mov x, 1\r\n/* a\r\nb\r\nmov x, 2\r\n*/\r\nret",
                     {{1, 2, FoldKind::BlockComment}}},
        OutlineCase {"a block comment on one line folds nothing", "/* a */\r\nret", {}},
        OutlineCase {"nested IF blocks, the outer one first",
                     "cmp a, b\nifeq\nifa\nmov x, 1\nendif\nelse\nendif\n",
                     {{1, 6, FoldKind::IfBlock}, {2, 4, FoldKind::IfBlock}}},
        OutlineCase {"an IF without ENDIF folds nothing", "ifeq\nmov x, 1\n", {}},
        OutlineCase {"IF words inside EXEC are assembler text",
                     "exec\nifeq\nmov eax, 1\nende\nendif\n",
                     {{0, 3, FoldKind::AssemblerBlock}}},
        OutlineCase {"ENDIF in a comment closes nothing",
                     "ifeq\n// endif\nendif\n",
                     {{0, 2, FoldKind::IfBlock}}},
        OutlineCase {"command words in any case",
                     "IFEQ\nEXEC\nNOP\nENDE\nEndIf\n",
                     {{0, 4, FoldKind::IfBlock}, {1, 3, FoldKind::AssemblerBlock}}},
        // While skipping, the engine takes the label for a nested IF, which the
        // first ENDIF closes: the IF command ends at the second.
        OutlineCase {"an if_ok: label pairs the next ENDIF, as the engine reads it",
                     "ifeq\nif_ok:\nendif\nmov x, 1\nendif\n",
                     {{0, 4, FoldKind::IfBlock}}},
        OutlineCase {
            "an if_ok: label leaves the IF without its ENDIF", "ifeq\nif_ok:\nendif\n", {}},
        OutlineCase {"an IF line in a block comment opens a nested IF",
                     "ifeq\n/*\nifa\n*/\nendif\nendif\n",
                     {{0, 5, FoldKind::IfBlock}, {1, 3, FoldKind::BlockComment}}},
        OutlineCase {
            "a lone CR stays inside the engine's line", "nop\rifeq\nmov x, 1\nendif\n", {}}));

TEST(DocumentOutline, LinksEachIncludedFileName)
{
    const auto outline = outlineDocument(
        "#inc \"lib.osc\"\r\n// #inc \"no.osc\"\r\n  #inc \"\xE5\xBA\x93.osc\"\r\n#inc\r\n");
    // The engine includes a file even where the #inc line is a comment; a line without a name
    // includes nothing.
    ASSERT_EQ(outline.includes.size(), 3u);
    EXPECT_EQ(outline.includes[0], (IncludeLink {0, 6, 13, "lib.osc"}));
    EXPECT_EQ(outline.includes[1], (IncludeLink {1, 9, 15, "no.osc"}));
    // Columns in code points: "库" is one.
    EXPECT_EQ(outline.includes[2], (IncludeLink {2, 8, 13, "\xE5\xBA\x93.osc"}));
}

} // namespace
} // namespace quorvane::language
