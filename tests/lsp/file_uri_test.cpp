// File URIs to paths and back, and a document's text under incremental changes in each unit a
// client may count columns in.
#include "lsp/file_uri.h"
#include "lsp/text_document.h"

#include "language/line_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quorvane::lsp {
namespace {

struct UriCase
{
    std::string uri;
    std::optional<std::string> posix;
    std::optional<std::string> windows;
};

// The instantiation prefix makes this suite Paths/FileUri, so the plain TESTs below can use the
// name FileUri with another fixture class without googletest refusing the mix.
class FileUri : public ::testing::TestWithParam<UriCase>
{
};

TEST_P(FileUri, NamesThePathInEachStyle)
{
    EXPECT_EQ(pathTextOfFileUri(GetParam().uri, PathStyle::Posix), GetParam().posix);
    EXPECT_EQ(pathTextOfFileUri(GetParam().uri, PathStyle::Windows), GetParam().windows);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FileUri,
    ::testing::Values(UriCase {"file:///home/a/x.osc", "/home/a/x.osc", "/home/a/x.osc"},
                      UriCase {"file:///home/a/my%20script%E8%84%9A%E6%9C%AC.osc",
                               "/home/a/my script\xE8\x84\x9A\xE6\x9C\xAC.osc",
                               "/home/a/my script\xE8\x84\x9A\xE6\x9C\xAC.osc"},
                      UriCase {"file:///c%3A/Users/a/x.osc", "/c:/Users/a/x.osc",
                               "C:/Users/a/x.osc"},
                      UriCase {"file:///D:/scripts/x.osc", "/D:/scripts/x.osc", "D:/scripts/x.osc"},
                      UriCase {"file://localhost/tmp/x", "/tmp/x", "/tmp/x"},
                      UriCase {"file://server/share/x.osc", std::nullopt, "//server/share/x.osc"},
                      UriCase {"FILE:///tmp/%41", "/tmp/A", "/tmp/A"},
                      UriCase {"file:///tmp/x.osc?query#part", "/tmp/x.osc", "/tmp/x.osc"},
                      UriCase {"file:///tmp/bad%2", std::nullopt, std::nullopt},
                      UriCase {"file:///tmp/bad%zz", std::nullopt, std::nullopt},
                      UriCase {"file:///tmp/nul%00", std::nullopt, std::nullopt},
                      UriCase {"untitled:Untitled-1", std::nullopt, std::nullopt},
                      UriCase {"https://example.com/x", std::nullopt, std::nullopt}));

// The name holds the two characters that would break a naive round trip: an unescaped # would be
// cut off as a fragment, and an unescaped % would be read as the start of an escape.
TEST(FileUri, WritesAPathThatReadsBack)
{
    const std::filesystem::path path = std::filesystem::path(u8"/tmp/a b/\u811A\u672C%#.osc");
    const std::string uri = fileUriOf(path);
    EXPECT_EQ(uri, "file:///tmp/a%20b/%E8%84%9A%E6%9C%AC%25%23.osc");
    EXPECT_EQ(pathOfFileUri(uri), path);
}

// The path has no leading slash, so the third slash of the URI is added by the writer. The colon
// stays as it is, while the reader also takes it as %3A.
TEST(FileUri, KeepsTheDriveColonOfAWindowsPath)
{
    EXPECT_EQ(fileUriOf(std::filesystem::path("C:/x/y.osc")), "file:///C:/x/y.osc");
}

using language::ColumnUnit;

struct ChangeCase
{
    const char *what;
    std::string text;
    // Line and column pairs, both counted from zero, with the end exclusive: {{1, 4}, {1, 5}}
    // covers just the "a" of "jmp a".
    Range range;
    std::string inserted;
    // The unit decides which character a column names: the x after the Chinese text is at column 7
    // in UTF-16 and at 9 in UTF-8.
    ColumnUnit unit;
    std::string result;
};

class DocumentChange : public ::testing::TestWithParam<ChangeCase>
{
};

TEST_P(DocumentChange, ReplacesTheRangeCountedInTheUnit)
{
    TextDocument document(GetParam().text);
    // Places outside the text are clamped, not refused. Column 99 of "ab" means the end of that
    // line, before its break, so a range from there to {1, 0} removes only the break and gives
    // "abcd". A start after its end replaces nothing and inserts at the start.
    document.replace(GetParam().range, GetParam().inserted, GetParam().unit);
    EXPECT_EQ(document.text(), GetParam().result) << GetParam().what;
    // The lines are the protocol's in the new text (a lone CR ends one too).
    std::vector<std::string_view> lines;
    // Splitting the expected text afresh checks the document's lines independently of how it
    // tracks changes. Removing the x from "a\rx\nb" joins CR and LF into one break, so three lines
    // must become two.
    language::forEachLine(
        GetParam().result, [&](std::string_view line, std::size_t) { lines.push_back(line); },
        language::LineBreaks::Editor);
    // A fatal check, since the loop below compares line by line and only makes sense with equal
    // counts.
    ASSERT_EQ(document.lineCount(), lines.size()) << GetParam().what;
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(document.line(i), lines[i]) << GetParam().what;
}

// "中" is one UTF-16 unit and three UTF-8 bytes; U+1F600 two units and four bytes.
INSTANTIATE_TEST_SUITE_P(
    TextDocument, DocumentChange,
    ::testing::Values(
        ChangeCase {"ASCII",
                    "mov x, 1\r\njmp a\r\n",
                    {{1, 4}, {1, 5}},
                    "b",
                    ColumnUnit::Utf16,
                    "mov x, 1\r\njmp b\r\n"},
        ChangeCase {"after Chinese, UTF-16",
                    "msg \"\xE4\xB8\xAD\"x",
                    {{0, 7}, {0, 8}},
                    "y",
                    ColumnUnit::Utf16,
                    "msg \"\xE4\xB8\xAD\"y"},
        ChangeCase {"after Chinese, UTF-8",
                    "msg \"\xE4\xB8\xAD\"x",
                    {{0, 9}, {0, 10}},
                    "y",
                    ColumnUnit::Utf8,
                    "msg \"\xE4\xB8\xAD\"y"},
        ChangeCase {"after a surrogate pair",
                    "\xF0\x9F\x98\x80x",
                    {{0, 2}, {0, 3}},
                    "y",
                    ColumnUnit::Utf16,
                    "\xF0\x9F\x98\x80y"},
        ChangeCase {"across lines", "a\r\nb\r\nc", {{0, 1}, {2, 0}}, "-", ColumnUnit::Utf16, "a-c"},
        ChangeCase {
            "a new line inserted", "ab", {{0, 1}, {0, 1}}, "\r\n", ColumnUnit::Utf16, "a\r\nb"},
        ChangeCase {"a column past the line's end",
                    "ab\ncd",
                    {{0, 99}, {1, 0}},
                    "",
                    ColumnUnit::Utf16,
                    "abcd"},
        ChangeCase {"a line past the end", "ab", {{5, 0}, {6, 0}}, "!", ColumnUnit::Utf16, "ab!"},
        ChangeCase {"start after end", "abc", {{0, 2}, {0, 1}}, "x", ColumnUnit::Utf16, "abxc"},
        ChangeCase {
            "a lone CR ends a line", "a\rb", {{1, 0}, {1, 1}}, "c", ColumnUnit::Utf16, "a\rc"},
        ChangeCase {"CR and LF joined by a change",
                    "a\rx\nb",
                    {{1, 0}, {1, 1}},
                    "",
                    ColumnUnit::Utf16,
                    "a\r\nb"}));

TEST(TextDocument, CountsLinesAsTheAnalyzerDoes)
{
    // Each kind of break occurs here, and CR LF counts once. The break at the end opens a fifth,
    // empty line.
    const TextDocument document("a\r\nb\nc\rd\r\n");
    ASSERT_EQ(document.lineCount(), 5u);
    EXPECT_EQ(document.line(0), "a");
    EXPECT_EQ(document.line(2), "c");
    EXPECT_EQ(document.line(3), "d");
    EXPECT_EQ(document.line(4), "");
    // An index past the last line gives an empty line and not an error.
    EXPECT_EQ(document.line(9), "");
}

} // namespace
} // namespace quorvane::lsp
