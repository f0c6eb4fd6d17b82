// Arbitrary bytes as what a client writes to the server, after an initialize and a document:
// the reader and the dispatcher never fail, and every message the server sends is an object
// that serialises, with an id for each answer.
#include "lsp/language_server.h"
#include "lsp/message_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <string_view>

using namespace quorvane::lsp;

namespace {

std::string framed(std::string_view body)
{
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

void check(const Json &message)
{
    if (!message.is_object() || message.value("jsonrpc", "") != "2.0")
        std::abort();
    if (!message.contains("method") && !message.contains("id"))
        std::abort();
    message.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::ostream log(nullptr);
    LanguageServer server("/nonexistent", check, log);
    MessageReader reader;
    const auto take = [&] {
        while (auto frame = reader.next()) {
            if (frame->error.empty())
                server.receive(std::string_view(frame->body));
            else
                server.framingFault(frame->error);
            if (server.exited())
                return;
        }
    };
    reader.feed(
        framed(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"capabilities":{}}})"));
    reader.feed(
        framed(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":)"
               R"({"uri":"file:///f/a.osc","version":1,"text":"start:\r\nmvo eax, 1\r\n)"
               R"(jmp start\r\n#inc \"b.osc\"\r\n/* x\r\nyy */\r\n"}}})"));
    take();
    // The first byte says how the rest is cut into the pieces that reach the reader.
    const std::size_t piece = 1 + data[0] % 64;
    const std::string_view bytes(reinterpret_cast<const char *>(data) + 1, size - 1);
    for (std::size_t at = 0; at < bytes.size() && !server.exited(); at += piece) {
        reader.feed(bytes.substr(at, piece));
        take();
        if (data[0] & 0x80)
            server.publishPending();
    }
    server.publishPending();
    return 0;
}
