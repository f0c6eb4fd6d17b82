/*
 * Checks how profile files, the INI-like text of sections and key=value lines, are read and
 * changed. Tables of cases run ProfileDocument in memory, where value looks a key up and setValue
 * edits the bytes. The fixture tests then go through readProfileDocument and writeProfileStrings
 * on real files. The two halves are tied together by reading back what was written, since a value
 * that cannot be read back unchanged has to be refused. Values are compared as code page bytes,
 * whatever encoding the file itself uses.
 */
#include "core_steps.h"
#include "platform/profile_string.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quorvane {
namespace {

using namespace std::string_literals;
using test::operator""_cp;

// The texts are std::string and not plain literals because some rows hold NUL bytes. Those rows
// need the s suffix, without which the text would end at the first NUL.
struct ReadCase
{
    const char *what;
    std::string file;
    std::string section;
    std::string key;
    std::size_t limit;
    std::string expected;
};

// A header's name runs to the last ']' of its line, so "[s] junk ]x" names the section "s] junk".
// A line that starts with '[' but has no ']' is no header, and the keys after it still belong to
// the section before. Where a section or key is repeated only the first one is read, even if the
// key asked for stands in the second section.
TEST(ProfileRead, FollowsTheWindowsRules)
{
    // The limit includes one byte for an end mark, as in the Windows call: with limit 4, "abcdef"
    // gives "abc", and limits 1 and 0 both give nothing. The cut never splits a character: of "a"
    // and a two-byte character, limit 3 leaves room for two bytes, so the lone first half is
    // dropped and "a" remains. Quotes come off after the blanks around them and only as one
    // matching pair, which is how blanks at the ends of a value survive.
    const ReadCase cases[] = {
        {"plain", "[s]\r\nk=v\r\n", "s", "k", 1024, "v"},
        {"LF line ends", "[s]\nk=v\nj=w\n", "s", "j", 1024, "w"},
        {"lone CR line ends", "[s]\rk=v\rj=w", "s", "j", 1024, "w"},
        {"mixed line ends", "[a]\r\nx=1\n[s]\rk=v\r\n", "s", "k", 1024, "v"},
        {"no final line break", "[s]\r\nk=v", "s", "k", 1024, "v"},
        {"header name trimmed", "[ \ts \t]\r\nk=v", "s", "k", 1024, "v"},
        {"header indented", "  [s]\r\nk=v", "s", "k", 1024, "v"},
        {"text after the header", "[s] junk ]x\r\nk=v", "s] junk", "k", 1024, "v"},
        {"text after the last bracket", "[s]; note\r\nk=v", "s", "k", 1024, "v"},
        {"header without bracket is none", "[a]\r\n[s\r\nk=v", "a", "k", 1024, "v"},
        // 81 5D is one character whose second byte is ']': the line has no ']'.
        {"trail byte is no bracket", "[a]\r\n[\x81]\r\nk=v", "a", "k", 1024, "v"},
        {"trail byte section", "[\x81]\r\nk=v", "\x81", "k", 1024, ""},
        {"split at the first =", "[s]\r\nk=a=b", "s", "k", 1024, "a=b"},
        {"key and value trimmed", "[s]\r\n \t k \v= \f v w \t", "s", "k", 1024, "v w"},
        {"ideographic space kept", "[s]\r\nk=\xA1\xA1v\xA1\xA1", "s", "k", 1024,
         "\xA1\xA1v\xA1\xA1"},
        {"double quotes removed", "[s]\r\nk= \" v \" ", "s", "k", 1024, " v "},
        {"single quotes removed", "[s]\r\nk='v'", "s", "k", 1024, "v"},
        {"one pair only", "[s]\r\nk=\"\"v\"\"", "s", "k", 1024, "\"v\""},
        {"one-sided quote kept", "[s]\r\nk=\"v", "s", "k", 1024, "\"v"},
        {"mixed quotes kept", "[s]\r\nk=\"v'", "s", "k", 1024, "\"v'"},
        {"a lone quote kept", "[s]\r\nk=\"", "s", "k", 1024, "\""},
        {"empty quotes", "[s]\r\nk=\"\"", "s", "k", 1024, ""},
        {"comment line", "[s]\r\n;k=v", "s", ";k", 1024, ""},
        {"indented comment", "[s]\r\n  ;k=v\r\nk=w", "s", "k", 1024, "w"},
        {"no inline comment", "[s]\r\nk=v ;c", "s", "k", 1024, "v ;c"},
        {"line without =", "[s]\r\nk\r\nk=v", "s", "k", 1024, "v"},
        {"blank lines", "\r\n\r\n[s]\r\n\r\nk=v\r\n\r\n", "s", "k", 1024, "v"},
        {"letter case ignored", "[SeC]\r\nKeY=v", "sEc", "kEy", 1024, "v"},
        {"no folding beyond ASCII", "[\xA3\xC1]\r\nk=v", "\xA3\xE1", "k", 1024, ""},
        {"asked names trimmed", "[s]\r\nk=v", " s\t", "\tk ", 1024, "v"},
        {"first section wins", "[s]\r\nk=1\r\n[t]\r\n[s]\r\nk=2\r\nj=3", "s", "k", 1024, "1"},
        {"repeated section unread", "[s]\r\nk=1\r\n[s]\r\nj=3", "s", "j", 1024, ""},
        {"first key wins", "[s]\r\nk=1\r\nK=2", "s", "k", 1024, "1"},
        {"key before any section", "k=v\r\n[s]\r\n", "s", "k", 1024, ""},
        {"missing section", "[s]\r\nk=v", "t", "k", 1024, ""},
        {"missing key", "[s]\r\nk=v", "s", "j", 1024, ""},
        {"empty value", "[s]\r\nk=\r\n", "s", "k", 1024, ""},
        {"blank value", "[s]\r\nk=   \r\n", "s", "k", 1024, ""},
        {"NUL ends the value", "[s]\r\nk=ab\0cd\r\nj=w"s, "s", "k", 1024, "ab"},
        {"NUL does not end the file", "[s]\r\nk=ab\0cd\r\nj=w"s, "s", "j", 1024, "w"},
        {"cut to limit - 1", "[s]\r\nk=abcdef", "s", "k", 4, "abc"},
        {"exactly limit - 1", "[s]\r\nk=abc", "s", "k", 4, "abc"},
        {"limit 1", "[s]\r\nk=abc", "s", "k", 1, ""},
        {"limit 0", "[s]\r\nk=abc", "s", "k", 0, ""},
        {"cut drops half a character", "[s]\r\nk=a\xB0\xA1", "s", "k", 3, "a"},
        {"cut keeps whole characters", "[s]\r\nk=a\xB0\xA1", "s", "k", 4, "a\xB0\xA1"},
        {"invalid bytes kept", "[s]\r\nk=\x81=\x81", "s", "k", 1024, "\x81=\x81"},
        {"UTF-8 mark", "\xEF\xBB\xBF[s]\r\nk=\xE5\x95\x8A", "s", "k", 1024, "\xB0\xA1"},
        {"UTF-16 LE mark", "\xFF\xFE[\0s\0]\0\r\0\n\0k\0=\0\x4A\x55"s, "s", "k", 1024, "\xB0\xA1"},
        {"UTF-16 BE mark", "\xFE\xFF\0[\0s\0]\0\n\0k\0=\x55\x4A"s, "s", "k", 1024, "\xB0\xA1"},
        {"UTF-16 without code page", "\xFF\xFE[\0s\0]\0\n\0k\0=\0\xFB\x30"s, "s", "k", 1024, "?"},
        {"UTF-16 pair without code page",
         "\xFF\xFE[\0s\0]\0\n\0k\0=\0\x40\xD8\x00\xDC"
         "a\0"s,
         "s", "k", 1024, "?a"},
        {"UTF-16 lone surrogate", "\xFF\xFE[\0s\0]\0\n\0k\0=\0\x40\xD8"s, "s", "k", 1024, "?"},
        {"UTF-16 key after a pair",
         "\xFF\xFE[\0s\0]\0\n\0j\0=\0\x40\xD8\x00\xDC\n\0k\0=\0\x4A\x55"s, "s", "k", 1024,
         "\xB0\xA1"},
    };
    for (const auto &c : cases) {
        const ProfileDocument document(c.file);
        // The raw bytes are compared, so the rows with invalid sequences are checked without any
        // conversion. The row's label tells which one failed.
        EXPECT_EQ(document.value(c.section, c.key, c.limit).bytes(), c.expected) << c.what;
    }
}

// Before and after are whole files, so a case also fails when a byte outside the changed line
// moves.
struct WriteCase
{
    const char *what;
    std::string before;
    std::string section;
    std::string key;
    std::string value;
    std::string after;
};

// A replaced line keeps its own line end, or the lack of one, and the key's spelling, but loses
// the blanks around key and value: "  K = old " becomes "K=new". An added line ends in CR LF even
// in a file of LF lines. It goes right after the section's last key, ahead of blank lines and
// comments that follow, and a last line without a break gets one first.
TEST(ProfileWrite, ChangesOnlyWhatItMust)
{
    // Quotes are added only where reading would otherwise change the value. Blanks at the ends
    // would be trimmed and a matching pair removed, so "v" with its quotes is stored with two
    // pairs, of which reading takes off the outer one. A one-sided quote is left alone by reading
    // and is stored as it is.
    const WriteCase cases[] = {
        {"new file", "", "s", "k", "v", "[s]\r\nk=v\r\n"},
        {"replace in place", "[s]\r\n  K = old \r\nj=1\r\n", "s", "k", "new",
         "[s]\r\nK=new\r\nj=1\r\n"},
        {"line end kept", "[s]\nk=old\nj=1\n", "s", "k", "new", "[s]\nk=new\nj=1\n"},
        {"last line without break", "[s]\r\nk=old", "s", "k", "new", "[s]\r\nk=new"},
        {"after the section's last key", "[s]\r\na=1\r\n\r\n;c\r\n[t]\r\nb=2\r\n", "s", "c", "3",
         "[s]\r\na=1\r\nc=3\r\n\r\n;c\r\n[t]\r\nb=2\r\n"},
        {"section without keys", "[s]\n[t]\n", "s", "k", "v", "[s]\nk=v\r\n[t]\n"},
        {"header at the end", "[s]", "s", "k", "v", "[s]\r\nk=v\r\n"},
        {"key at the end", "[s]\r\na=1", "s", "k", "v", "[s]\r\na=1\r\nk=v\r\n"},
        {"new section", "[a]\r\nx=1\r\n", "s", "k", "v", "[a]\r\nx=1\r\n[s]\r\nk=v\r\n"},
        {"new section after a bare end", "[a]\r\nx=1", "s", "k", "v",
         "[a]\r\nx=1\r\n[s]\r\nk=v\r\n"},
        {"everything else kept", ";top\r\n[s] x\r\n junk\r\n  a = 1 \r\n\r\n[t]\r\nb=2", "t", "c",
         "3", ";top\r\n[s] x\r\n junk\r\n  a = 1 \r\n\r\n[t]\r\nb=2\r\nc=3\r\n"},
        {"first of repeated sections", "[s]\r\na=1\r\n[s]\r\nb=2\r\n", "S", "k", "v",
         "[s]\r\na=1\r\nk=v\r\n[s]\r\nb=2\r\n"},
        {"names trimmed", "", " s ", " k ", "v", "[s]\r\nk=v\r\n"},
        {"empty value", "[s]\r\nk=old\r\n", "s", "k", "", "[s]\r\nk=\r\n"},
        {"blanks quoted", "", "s", "k", " v\t", "[s]\r\nk=\" v\t\"\r\n"},
        {"quoted value quoted again", "", "s", "k", "\"v\"", "[s]\r\nk=\"\"v\"\"\r\n"},
        {"single-quoted value quoted", "", "s", "k", "'v'", "[s]\r\nk=\"'v'\"\r\n"},
        {"one-sided quote as is", "", "s", "k", "\"v", "[s]\r\nk=\"v\r\n"},
        {"code page bytes as is", "", "\xC3\xFC\xC1\xEE", "0", "\xD2\xC6\xB6\xAF",
         "[\xC3\xFC\xC1\xEE]\r\n0=\xD2\xC6\xB6\xAF\r\n"},
        {"UTF-16 file written as UTF-16", "\xFF\xFE[\0s\0]\0\r\0\n\0"s, "s", "k", "\xB0\xA1",
         "\xFF\xFE[\0s\0]\0\r\0\n\0k\0=\0\x4A\x55\r\0\n\0"s},
        // The bytes before the replaced value map back through a four-byte UTF-8 character.
        {"UTF-16 value after a pair", "\xFF\xFE[\0s\0]\0\n\0j\0=\0\x40\xD8\x00\xDC\n\0k\0=\0o\0"s,
         "s", "k", "new", "\xFF\xFE[\0s\0]\0\n\0j\0=\0\x40\xD8\x00\xDC\n\0k\0=\0n\0e\0w\0"s},
        {"UTF-8 file written as UTF-8", "\xEF\xBB\xBF[s]\n", "s", "k", "\xB0\xA1",
         "\xEF\xBB\xBF[s]\nk=\xE5\x95\x8A\r\n"},
    };
    for (const auto &c : cases) {
        ProfileDocument document(c.before);
        // An assertion, because the checks after it mean nothing once the change was refused.
        ASSERT_TRUE(document.setValue(c.section, c.key, CodePageBytes(c.value))) << c.what;
        EXPECT_EQ(document.bytes(), c.after) << c.what;
        // Reading back must give the value from before any quoting or encoding. The limit of 4096
        // is well above the longest value here, so nothing is cut.
        EXPECT_EQ(document.value(c.section, c.key, 4096).bytes(), c.value) << c.what;
    }
}

// Each of these would come back as something else. A line break would split the line, a NUL would
// end the value early, and "k=j" would be split at its first '='. A key of blanks trims to
// nothing, and one that starts with '[' and holds a ']' or starts with ';' would make the line a
// header or a comment.
TEST(ProfileWrite, RefusesWhatCannotBeReadBack)
{
    const struct
    {
        const char *what;
        std::string section;
        std::string key;
        std::string value;
    } cases[] = {
        {"CR in value", "s", "k", "a\rb"},
        {"LF in value", "s", "k", "a\nb"},
        {"NUL in value", "s", "k", "a\0b"s},
        {"LF in section", "s\n", "k", "v"},
        {"CR in key", "s", "k\r", "v"},
        {"= in key", "s", "k=j", "v"},
        {"empty key", "s", " ", "v"},
        {"key read as a header", "s", "[k]", "v"},
        {"key read as a comment", "s", ";k", "v"},
        // The ']' would be the second byte of a double-byte character.
        {"section whose bracket is eaten", "\x81", "k", "v"},
    };
    // The file already has the section and key that several rows use, so a setValue that acted
    // before checking would show up as a changed old value.
    const std::string before = "[s]\r\nk=old\r\n";
    for (const auto &c : cases) {
        ProfileDocument document(before);
        EXPECT_FALSE(document.setValue(c.section, c.key, CodePageBytes(c.value))) << c.what;
        EXPECT_EQ(document.bytes(), before) << c.what;
    }
}

// The counterpart of the refusals: values that look like quotes, comments, headers or assignments,
// and bytes that form no whole character, can be stored and must come back exactly.
TEST(ProfileWrite, ValuesRoundTrip)
{
    for (const std::string value :
         {"",  " ",  "  ", "\"",  "\"\"",   "''",       "'",    "\"'",   "a\"",      " \"a\" ",
          "=", "==", ";x", "[x]", "\t\v\f", "\xA1\xA1", "\x81", "a\x81", "\x80\xFF", "x=y"}) {
        // The second key guards the line that follows. A value ending in a lone lead byte such as
        // 81 must not swallow the line break after it and take j=keep along.
        ProfileDocument document("[s]\r\nk=old\r\nj=keep\r\n");
        ASSERT_TRUE(document.setValue("s", "k", CodePageBytes(value))) << value;
        EXPECT_EQ(document.value("s", "k", 4096).bytes(), value) << value;
        EXPECT_EQ(document.value("s", "j", 4096), "keep"_cp) << value;
    }
}

// GoogleTest builds a new fixture for each test, so each one starts with its own folder. The file
// is only a path at first, and a test that needs it on disk writes the original text itself.
class ProfileFile : public ::testing::Test
{
protected:
    // Has to stay declared before the path below, which is initialised from it.
    test::TempFolder folder;
    std::filesystem::path file = folder / "Chinese.lst";
    const std::string original = "[total]\r\ncmdtotal=0\r\n";
};

TEST_F(ProfileFile, ReadsAMissingFileAsEmpty)
{
    // A file that is not there reads like an empty document, so a lookup gives an empty value and
    // not an error. The next line makes sure that reading did not create it.
    EXPECT_EQ(readProfileDocument(file).value("total", "cmdtotal", 1024), ""_cp);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(ProfileFile, WritesAllEntriesAtOnceAndCreatesTheFile)
{
    // The entries are applied in the order given, which shows in the file: each one finds its
    // section missing and appends it at the end. The empty value still gets its line.
    ASSERT_EQ(
        writeProfileStrings(
            file,
            {{"commands", "0", "MOV"_cp}, {"args", "0", ""_cp}, {"total", "cmdtotal", "0"_cp}}),
        ProfileWrite::Written);
    EXPECT_EQ(test::readBytes(file),
              "[commands]\r\n0=MOV\r\n[args]\r\n0=\r\n[total]\r\ncmdtotal=0\r\n");
    EXPECT_EQ(readProfileDocument(file).value("commands", "0", 1024), "MOV"_cp);
}

TEST_F(ProfileFile, OneRefusedEntryWritesNothing)
{
    test::writeBytes(file, original);
    // The first entry is fine on its own. It must stay out of the file too, because the second has
    // a line break in its value, and entries are written together or not at all.
    EXPECT_EQ(writeProfileStrings(file, {{"commands", "0", "MOV"_cp}, {"info", "0", "a\nb"_cp}}),
              ProfileWrite::Refused);
    EXPECT_EQ(test::readBytes(file), original);
}

TEST_F(ProfileFile, FailedWritesLeaveEverythingAsItWas)
{
    test::writeBytes(file, original);
    const auto folderOfFile = folder / "folder";
    std::filesystem::create_directory(folderOfFile);

    // Refused means an entry that could not be stored, Failed a file that could not be written.
    // Missing parent folders are not created, and a path that names a folder cannot be written to.
    EXPECT_EQ(writeProfileStrings(folder / "missing" / "Chinese.lst", {{"s", "k", "v"_cp}}),
              ProfileWrite::Failed);
    EXPECT_EQ(writeProfileStrings(folderOfFile, {{"s", "k", "v"_cp}}), ProfileWrite::Failed);

    ::chmod(file.c_str(), 0444);
    EXPECT_EQ(writeProfileStrings(file, {{"s", "k", "v"_cp}}), ProfileWrite::Failed)
        << "read-only file";
    EXPECT_EQ(test::readBytes(file), original);
    ::chmod(file.c_str(), 0644);

#ifndef _WIN32 // a Windows folder's read-only attribute does not stop writes in it
    ::chmod(folder.path().c_str(), 0555);
    EXPECT_EQ(writeProfileStrings(folder / "new.lst", {{"s", "k", "v"_cp}}), ProfileWrite::Failed)
        << "nothing can be created in a read-only folder";
    // No second file can be created next to this one, yet the write succeeds, because the file's
    // own mode allows changing its content.
    EXPECT_EQ(writeProfileStrings(file, {{"s", "k", "v"_cp}}), ProfileWrite::Written)
        << "but a writable file in it is written in place";
    ::chmod(folder.path().c_str(), 0755);
    EXPECT_EQ(test::readBytes(file), original + "[s]\r\nk=v\r\n");
#endif

    // Just the subfolder and the profile file may be left, so any leftover of the failed attempts
    // raises the count above two.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(folder.path()))
        ++entries;
    EXPECT_EQ(entries, 2u) << "no temporary file left behind";
}

TEST_F(ProfileFile, KeepsPermissionsAndFollowsLinks)
{
#ifdef _WIN32
    GTEST_SKIP() << "POSIX modes and symbolic links";
#else
    const auto target = folder / "real.lst";
    test::writeBytes(target, original);
    ::chmod(target.c_str(), 0640);
    // The link's target is relative and is looked up from the folder the link stands in, where
    // real.lst lies as well.
    std::filesystem::create_symlink("real.lst", file);

    // Writing through the link must change the file behind it. Putting a new file at the link's
    // own path would leave real.lst with its old content and the link gone.
    ASSERT_EQ(writeProfileStrings(file, {{"total", "cmdtotal", "5"_cp}}), ProfileWrite::Written);
    EXPECT_TRUE(std::filesystem::is_symlink(file));
    EXPECT_EQ(test::readBytes(target), "[total]\r\ncmdtotal=5\r\n");
    struct stat info = {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // The mask drops the file type bits of st_mode and keeps the permissions along with the set-id
    // and sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
#endif
}

} // namespace
} // namespace quorvane
