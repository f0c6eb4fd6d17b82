// Text shown in Markdown as it is, whatever Markdown would make of it.
#include "language/markdown_text.h"

#include <gtest/gtest.h>

namespace quorvane::language {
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
} // namespace quorvane::language
