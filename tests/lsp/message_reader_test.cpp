// The framing of messages on the byte stream: whole, in pieces, and every way a header or a
// length can be wrong.
#include "lsp/message_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvane::lsp {
namespace {

// The length counts bytes, not characters: the body with one Chinese character below has 17, three
// of them for that character.
std::string framed(std::string_view body)
{
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

// Bodies as "B:" + text, faults as "F".
std::vector<std::string> frames(MessageReader &reader)
{
    std::vector<std::string> out;
    // Stops when the reader has no finished frame to give. Bytes of an unfinished one stay in the
    // reader, so a caller can feed more and call this again.
    while (auto frame = reader.next())
        out.push_back(frame->error.empty() ? "B:" + frame->body : "F");
    return out;
}

std::vector<std::string> readAll(std::string_view bytes)
{
    MessageReader reader;
    reader.feed(bytes);
    return frames(reader);
}

// One stream and the frames it must give. The text of a fault is not compared, only its place in
// the order.
struct FramingCase
{
    const char *what;
    std::string bytes;
    std::vector<std::string> frames;
};

class Framing : public ::testing::TestWithParam<FramingCase>
{
};

TEST_P(Framing, CutsTheStreamIntoBodiesAndFaults)
{
    EXPECT_EQ(readAll(GetParam().bytes), GetParam().frames) << GetParam().what;
}

// Every case fed one byte at a time gives the same frames, so no rule depends on how the
// bytes arrive.
TEST_P(Framing, GivesTheSameFramesByteByByte)
{
    MessageReader reader;
    std::vector<std::string> out;
    for (const char c : GetParam().bytes) {
        reader.feed(std::string_view(&c, 1));
        // Draining after each byte makes the reader decide on the least input possible. A body
        // with too long a length, for instance, must be held back until the next header shows up.
        for (auto &frame : frames(reader))
            out.push_back(frame);
    }
    EXPECT_EQ(out, GetParam().frames) << GetParam().what;
}

// After a fault the reader has to find the next header by itself. With the length "twelve" the
// header is one fault and the stray "{}" a second, before the body "1" comes through. A length of
// 4 cuts {"a":1} after {"a" and the remaining :1} becomes a single fault. A length of 1000 meets
// the next header after 9 bytes, and those 9, CR LF included, are the body.
INSTANTIATE_TEST_SUITE_P(
    MessageReader, Framing,
    ::testing::Values(
        FramingCase {"two messages", framed("{\"a\":1}") + framed("[]"), {"B:{\"a\":1}", "B:[]"}},
        FramingCase {"another header line and any letter case",
                     "Content-Type: application/vscode-jsonrpc; charset=utf-8\r\n"
                     "content-length: 2\r\n\r\n{}",
                     {"B:{}"}},
        FramingCase {"a body with CR LF and Chinese text",
                     framed("{\"t\":\"\xE4\xB8\xAD\\r\\n\"}\r\n"),
                     {"B:{\"t\":\"\xE4\xB8\xAD\\r\\n\"}\r\n"}},
        FramingCase {"no Content-Length, then a good message",
                     "Content-Type: x\r\n\r\n" + framed("{}"),
                     {"F", "B:{}"}},
        FramingCase {"a length that is no number",
                     "Content-Length: twelve\r\n\r\n{}" + framed("1"),
                     {"F", "F", "B:1"}},
        FramingCase {"a negative length", "Content-Length: -2\r\n\r\n" + framed("1"), {"F", "B:1"}},
        FramingCase {"a length beyond any message",
                     "Content-Length: 99999999999999999999\r\n\r\n" + framed("2"),
                     {"F", "B:2"}},
        FramingCase {"a length too long: the body ends at the next header",
                     "Content-Length: 1000\r\n\r\n{\"a\":1}\r\n" + framed("{\"b\":2}"),
                     {"B:{\"a\":1}\r\n", "B:{\"b\":2}"}},
        FramingCase {"a length too short: the rest is skipped up to the next header",
                     "Content-Length: 4\r\n\r\n{\"a\":1}" + framed("{\"b\":2}"),
                     {"B:{\"a\"", "F", "B:{\"b\":2}"}},
        FramingCase {"noise before the first header", "garbage\r\n" + framed("{}"), {"F", "B:{}"}},
        FramingCase {"an empty body", "Content-Length: 0\r\n\r\n" + framed("{}"), {"B:", "B:{}"}}));

TEST(MessageReader, WaitsForTheRestOfABody)
{
    MessageReader reader;
    // Five of the 11 body bytes come now and the other six with the second feed, so next() must
    // first return nothing without losing the part it has.
    reader.feed("Content-Length: 11\r\n\r\n{\"a\":");
    EXPECT_FALSE(reader.next());
    reader.feed("12345}");
    const auto frame = reader.next();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->body, "{\"a\":12345}");
    EXPECT_EQ(reader.pending(), 0u);
}

TEST(MessageReader, DropsAHeaderThatNeverEnds)
{
    MessageReader reader;
    reader.feed(std::string(MessageReader::maxHeaderBytes + 10, 'x'));
    const auto frame = reader.next();
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame->error.empty());
    // Nearly the whole run must be gone, or a stream without a header end would keep growing the
    // buffer. Up to three bytes may stay, one fewer than the CR LF CR LF that ends a header.
    EXPECT_LT(reader.pending(), 4u);
    reader.feed("\r\n" + framed("{}"));
    // Only the last frame is checked, since the leftover of the run may be reported as a further
    // fault before it.
    EXPECT_EQ(frames(reader).back(), "B:{}");
}

TEST(MessageReader, TakesALargeBodyInPieces)
{
    // With its quotes and header the message is 5242909 bytes, so it arrives in 81 pieces, the
    // last of only 29 bytes.
    const std::string body = "\"" + std::string(5 * 1024 * 1024, 'c') + "\"";
    const std::string bytes = framed(body);
    MessageReader reader;
    std::vector<std::string> out;
    for (std::size_t i = 0; i < bytes.size(); i += 65536) {
        reader.feed(std::string_view(bytes).substr(i, 65536));
        while (auto frame = reader.next())
            out.push_back(std::move(frame->body));
    }
    // A fault would also add an entry, so a single one shows that no piece was taken for a broken
    // frame.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], body);
}

} // namespace
} // namespace quorvane::lsp
