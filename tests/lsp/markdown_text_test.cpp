// Text shown in a hover as it is, whatever Markdown would make of it.
#include "lsp/markdown_text.h"

#include <gtest/gtest.h>

namespace quorvane::lsp {
namespace {

TEST(MarkdownText, EscapesWhatWouldFormat)
{
    EXPECT_EQ(markdownEscaped("x_1 * [a] <b> `c` #d |e ~f &g \\h"),
              "x\\_1 \\* \\[a\\] \\<b\\> \\`c\\` \\#d \\|e \\~f \\&g \\\\h");
    EXPECT_EQ(markdownEscaped("未知命令“mvo”"), "未知命令“mvo”");
}

TEST(MarkdownText, FencesLongerThanAnyBacktickRun)
{
    EXPECT_EQ(markdownFenced("mov x, 1", "ollyscript"), "```ollyscript\nmov x, 1\n```");
    EXPECT_EQ(markdownFenced("a ```` b\n"), "`````\na ```` b\n`````");
}

} // namespace
} // namespace quorvane::lsp
