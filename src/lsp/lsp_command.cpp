/*
 * Runs the language server on a pair of byte streams with two threads. The reading thread cuts the
 * input into messages, parses them and queues them in a shared inbox, except for cancellations,
 * which it marks at once. The calling thread takes the items in order, hands them to the server,
 * and has diagnostics published only when the queue is empty. Answers are written from the calling
 * thread alone, so write needs no lock.
 */
#include "lsp_command.h"

#include "language_server.h"
#include "message_reader.h"

#include "platform/process.h"

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace quorvane::lsp {
namespace {

struct Incoming
{
    enum class Kind { Message, NotJson, Fault, End } kind = Kind::End;
    Json message;
    std::string text; // the body that is no JSON, or the fault
};

// What the reading thread hands over; shared, because that thread may still be blocked in a
// read when the server has ended.
struct Inbox
{
    explicit Inbox(std::shared_ptr<CancelledRequests> marks)
        : cancelled(std::move(marks))
    { }

    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<Incoming> queue;
    // The server's: a cancellation is marked as it arrives, so that the request it names is
    // answered as cancelled if it still waits in the queue.
    std::shared_ptr<CancelledRequests> cancelled;

    void push(Incoming incoming)
    {
        // is_object comes first because value throws on other types. A cancellation without an id
        // is dropped here too, as it could name no request.
        if (incoming.kind == Incoming::Kind::Message && incoming.message.is_object()
            && incoming.message.value("method", Json()) == "$/cancelRequest") {
            const Json params = incoming.message.value("params", Json());
            if (params.is_object() && params.contains("id"))
                cancelled->cancel(params["id"]);
            return;
        }
        {
            const std::lock_guard lock(mutex);
            queue.push_back(std::move(incoming));
        }
        // Notified after the lock is released, so the woken thread does not run straight into a
        // held mutex.
        arrived.notify_one();
    }
};

void readMessages(const std::shared_ptr<Inbox> &inbox,
                  const std::function<std::ptrdiff_t(char *, std::size_t)> &read)
{
    MessageReader reader;
    std::string buffer(64 * 1024, '\0');
    for (;;) {
        const std::ptrdiff_t got = read(buffer.data(), buffer.size());
        // The end of input and a read failure are treated alike: both stop the loop and lead to
        // End.
        if (got <= 0)
            break;
        reader.feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
        // One read may bring several messages or a piece of one. Whole ones are drained before the
        // next read, or they would wait for input that may not come.
        while (auto frame = reader.next()) {
            if (!frame->error.empty()) {
                inbox->push({Incoming::Kind::Fault, {}, std::move(frame->error)});
                continue;
            }
            Json message = Json::parse(frame->body, nullptr, false);
            // The body goes on as text: the server parses it again, fails in the same way and
            // sends the error from the calling thread.
            if (message.is_discarded())
                inbox->push({Incoming::Kind::NotJson, {}, std::move(frame->body)});
            else
                inbox->push({Incoming::Kind::Message, std::move(message), {}});
        }
    }
    // Queued behind what was read before, so those messages are still handled. Without it the
    // serving loop would wait forever.
    inbox->push({Incoming::Kind::End, {}, {}});
}

std::string framed(const Json &message)
{
    // By default dump throws on text that is not valid UTF-8; replace puts U+FFFD there instead.
    // The length counts the bytes of the finished body, so {} is sent with Content-Length: 2.
    const std::string body = message.dump(-1, ' ', false, Json::error_handler_t::replace);
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

} // namespace

int serveLanguage(std::function<std::ptrdiff_t(char *, std::size_t)> read,
                  const std::function<void(std::string_view)> &write, std::ostream &log,
                  const std::filesystem::path &programFolder, bool readSettings)
{
    LanguageServer server(
        programFolder, [&](const Json &message) { write(framed(message)); }, log);
    server.setReadSettings(readSettings);
    auto inbox = std::make_shared<Inbox>(server.cancelledRequests());
    // Detached because joining could wait on a read that does not return. The thread owns its read
    // function and a share of the inbox, and touches neither the server nor the log.
    std::thread reading([inbox, read = std::move(read)] { readMessages(inbox, read); });
    reading.detach();

    for (;;) {
        std::unique_lock lock(inbox->mutex);
        if (inbox->queue.empty() && server.hasPending()) {
            // Input has paused: the changes so far are analysed together.
            lock.unlock();
            server.publishPending();
            continue;
        }
        // The predicate covers both a message pushed before the wait began and a wakeup without
        // cause.
        inbox->arrived.wait(lock, [&] { return !inbox->queue.empty(); });
        Incoming incoming = std::move(inbox->queue.front());
        inbox->queue.pop_front();
        // Released before the message is handled, so reading goes on, and cancellations get
        // marked, during a long request.
        lock.unlock();

        switch (incoming.kind) {
        case Incoming::Kind::Message:
            server.receive(incoming.message);
            break;
        case Incoming::Kind::NotJson:
            server.receive(std::string_view(incoming.text));
            break;
        case Incoming::Kind::Fault:
            server.framingFault(incoming.text);
            break;
        case Incoming::Kind::End:
            return server.exitCode();
        }
        // What is still queued after exit is left unanswered.
        if (server.exited())
            return server.exitCode();
    }
}

int runLspCommand(const std::filesystem::path &programFolder, bool readSettings)
{
    // Text mode would turn the framing's CR LF into LF and back.
    useBinaryStandardInput();
    useBinaryStandardOutput();
    const auto read = [](char *buffer, std::size_t size) -> std::ptrdiff_t {
        for (;;) {
#ifdef _WIN32
            const int got = _read(0, buffer, static_cast<unsigned>(size));
#else
            const ssize_t got = ::read(0, buffer, size);
#endif
            // A signal can break off a read before any byte has come. Trying again keeps
            // readMessages from taking that -1 for the end of the input.
            if (got >= 0 || errno != EINTR)
                return got;
        }
    };
    const auto write = [](std::string_view bytes) {
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        // Output to a pipe is buffered, so without the flush an answer could stay here while the
        // client waits for it.
        std::fflush(stdout);
    };
    return serveLanguage(read, write, std::cerr, programFolder, readSettings);
}

} // namespace quorvane::lsp
