/*
 * Cuts a byte stream into message bodies by their Content-Length headers and finds its footing
 * again after bad input. feed adds bytes; next is then called until it returns nothing. It has
 * nextHeader set m_bodyLength, waits for that many bytes and returns the body. Faults come back as
 * frames with an error text, after the bytes at fault are dropped. m_start marks how much of the
 * buffer is used up, and m_scanned how far an incomplete body has been searched.
 */
#include "message_reader.h"

#include "translation/translation.h"

#include <algorithm>
#include <cctype>

namespace quorvane::lsp {
namespace {

constexpr std::string_view lengthField = "content-length:";
constexpr std::string_view headerEnd = "\r\n\r\n";

std::string lowerAscii(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// Where a line starting with "Content-Length:" begins in text, searching from from: the start
// of text counts as a line start.
std::size_t findHeaderLine(std::string_view text, std::size_t from)
{
    for (std::size_t at = from; at < text.size(); ++at) {
        at = text.find_first_of("cC", at);
        if (at == std::string_view::npos)
            return at;
        if ((at == 0 || text[at - 1] == '\n') && text.size() - at >= lengthField.size()
            && lowerAscii(text.substr(at, lengthField.size())) == lengthField)
            return at;
    }
    return std::string_view::npos;
}

// Whether each line is "Name: value", as the header lines before Content-Length may be.
bool onlyHeaderLines(std::string_view text)
{
    while (!text.empty()) {
        const std::size_t end = text.find("\r\n");
        const std::string_view line = text.substr(0, end);
        const std::size_t colon = line.find(':');
        if (colon == 0 || colon == std::string_view::npos
            || !std::all_of(line.begin(), line.begin() + static_cast<long>(colon), [](char c) {
                   return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
               }))
            return false;
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 2);
    }
    return true;
}

} // namespace

void MessageReader::feed(std::string_view bytes)
{
    // Used bytes are erased only once they make up half the buffer, which keeps the copying low:
    // with 100 bytes held, 50 used ones are erased and 40 are left for later.
    if (m_start > 0 && m_start * 2 >= m_buffer.size()) {
        m_buffer.erase(0, m_start);
        m_start = 0;
    }
    m_buffer.append(bytes);
}

void MessageReader::consume(std::size_t bytes)
{
    m_start += bytes;
    if (m_start == m_buffer.size()) {
        m_buffer.clear();
        m_start = 0;
    }
}

std::optional<Frame> MessageReader::next()
{
    // A length kept from an earlier call means the header is done and only the body is awaited.
    if (!m_bodyLength) {
        if (auto fault = nextHeader())
            return fault;
        if (!m_bodyLength)
            return std::nullopt;
    }
    const std::string_view held = std::string_view(m_buffer).substr(m_start);
    const std::size_t length = *m_bodyLength;
    // A header inside the declared length: the length was wrong, and the body ends there.
    const std::size_t searched = std::min(held.size(), length);
    // Steps back by the 15 characters of the field name, so that a header split between two feeds
    // is found: after 100 bytes searched, the search resumes at 85.
    const std::size_t from = m_scanned > lengthField.size() ? m_scanned - lengthField.size() : 0;
    // Valid JSON is not cut by this: a string cannot hold a raw line feed, and outside strings no
    // line can start with the bare field name.
    const std::size_t header = findHeaderLine(held.substr(0, searched), from);
    if (header == std::string_view::npos && held.size() < length) {
        m_scanned = searched;
        return std::nullopt;
    }
    // With 50 bytes declared and a header line at 30, the body is the first 30 bytes, and the
    // header stays for the next call.
    const std::size_t taken = header == std::string_view::npos ? length : header;
    // Copied before consume, which may clear the buffer that held looks into.
    Frame frame {std::string(held.substr(0, taken)), {}};
    m_bodyLength.reset();
    m_scanned = 0;
    consume(taken);
    return frame;
}

std::optional<Frame> MessageReader::nextHeader()
{
    const std::string_view held = std::string_view(m_buffer).substr(m_start);
    const std::size_t end = held.find(headerEnd);
    if (end == std::string_view::npos) {
        if (held.size() <= maxHeaderBytes)
            return std::nullopt;
        // No header ends here: keep only what may be the start of one.
        const std::size_t header = findHeaderLine(held, 1);
        // The search starts at 1 because a header at 0 has already outgrown the limit, and keeping
        // it would drop nothing. Otherwise the last three bytes stay, as they may begin the
        // four-byte header end.
        const std::size_t keep = header == std::string_view::npos ? held.size() - 3 : header;
        consume(keep);
        return Frame {{}, translated("跳过了 {0} 个字节：其中没有消息头", {std::to_string(keep)})};
    }
    const std::string_view block = held.substr(0, end);
    const std::string lower = lowerAscii(block);
    // Of several such fields the last one counts, being nearest to the body.
    const std::size_t field = lower.rfind(lengthField);
    if (field == std::string::npos) {
        consume(end + headerEnd.size());
        return Frame {{}, translated("消息头里没有 Content-Length")};
    }
    // Bytes before the header (the rest of a body declared too short, or noise) are reported
    // on their own; the header is read next time.
    const std::size_t lineStart =
        block.rfind('\n', field) == std::string_view::npos ? 0 : block.rfind('\n', field) + 1;
    // In "{}Content-Length: 5" the field is at 2 and its line starts at 0, so two bytes are
    // dropped and the next call finds the field at 0. If the field starts its line, the lines
    // before it must be header lines or they are dropped. The drop is at least one byte, so
    // repeated calls move forward.
    const std::size_t skipped = lineStart == field ? 0 : field;
    if (skipped > 0 || !onlyHeaderLines(block.substr(0, lineStart))) {
        const std::size_t drop = skipped > 0 ? skipped : lineStart;
        consume(drop);
        return Frame {{}, translated("在消息头之前跳过了 {0} 个字节", {std::to_string(drop)})};
    }
    std::size_t i = field + lengthField.size();
    while (i < block.size() && (block[i] == ' ' || block[i] == '\t'))
        ++i;
    std::size_t length = 0;
    bool digits = false;
    bool tooLong = false;
    for (; i < block.size() && std::isdigit(static_cast<unsigned char>(block[i])); ++i) {
        digits = true;
        length = length * 10 + static_cast<std::size_t>(block[i] - '0');
        if (length > maxBodyBytes)
            tooLong = true;
        // Held at one past the limit, so further digits cannot overflow it, while the loop still
        // reads to the number's end.
        if (tooLong)
            length = maxBodyBytes + 1;
    }
    while (i < block.size() && (block[i] == ' ' || block[i] == '\t'))
        ++i;
    // The number has to be all there is on its line: "12 " passes and "12x" does not.
    const bool lineEnds = i == block.size() || block.substr(i, 2) == "\r\n";
    // Used up before the faults are returned, so a bad header is not read twice. Its body stays in
    // the buffer and is skipped as bytes before the next header.
    consume(end + headerEnd.size());
    if (!digits || !lineEnds)
        return Frame {{}, translated("Content-Length 不是数")};
    if (tooLong)
        return Frame {
            {}, translated("Content-Length 超过了 {0} 个字节", {std::to_string(maxBodyBytes)})};
    m_bodyLength = length;
    // Also returned when more bytes are needed; next tells the two apart by m_bodyLength, which
    // counts as set even for a length of 0.
    return std::nullopt;
}

} // namespace quorvane::lsp
