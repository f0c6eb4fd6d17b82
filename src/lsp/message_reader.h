#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::lsp {

// One unit cut from the byte stream: a message body, or the report of bytes that could not be
// read as one (no or a bad Content-Length, a header block grown beyond any sensible size).
struct Frame
{
    std::string body; // the JSON text, for a message
    std::string error; // why bytes were dropped, for a framing fault; empty for a message
};

// Cuts "Content-Length: N\r\n...\r\n\r\n" framed messages out of bytes that arrive in pieces.
// It never waits for bytes that cannot belong to the message it is in: a line beginning with
// "Content-Length:" inside a body cannot be JSON, so a body declared too long ends there, and
// bytes before a header are skipped.
class MessageReader
{
public:
    static constexpr std::size_t maxHeaderBytes = 8 * 1024;
    static constexpr std::size_t maxBodyBytes = 256 * 1024 * 1024;

    void feed(std::string_view bytes);
    std::optional<Frame> next();

    // Bytes held that no frame has taken yet.
    std::size_t pending() const { return m_buffer.size() - m_start; }

private:
    std::optional<Frame> nextHeader();
    void consume(std::size_t bytes);

    std::string m_buffer;
    std::size_t m_start = 0; // bytes of m_buffer already taken
    std::optional<std::size_t> m_bodyLength; // after a header, until its body is complete
    std::size_t m_scanned = 0; // bytes of that body searched for a header line so far
};

} // namespace quorvane::lsp
