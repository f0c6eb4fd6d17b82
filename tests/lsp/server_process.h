/*
 * Starts a program with its standard input and output on pipes and exchanges framed JSON messages
 * with it. Outgoing messages pass through framed() to sendBytes(); incoming bytes gather in
 * m_buffer, from which next() has take() cut whole messages. What answer() reads past is stored
 * for the caller to search and shorten. Check started() before anything else. The exit status
 * found by wait() also tells the destructor that the process needs no killing.
 */
#pragma once

#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace quorvane::lsp::test {

// The real program started as a language server, its standard input and output on pipes. What
// it writes to standard output must be framed messages and nothing else.
class ServerProcess
{
public:
    // Failure is not thrown: m_pid stays or becomes -1, which started() reports.
    explicit ServerProcess(const std::filesystem::path &program,
                           std::vector<std::string> arguments = {"--lsp"})
    {
        int input[2];
        int output[2];
        if (::pipe(input) != 0 || ::pipe(output) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        // The child must not keep the write end of its own input, or closeInput() would never
        // reach it as an end of file. The duplicates on 0 and 1 stay open.
        for (const int fd : {input[0], input[1], output[0], output[1]})
            posix_spawn_file_actions_addclose(&actions, fd);
        const std::string path = program.string();
        // posix_spawn wants non-const pointers. They point into path and arguments, which both
        // outlive the call.
        std::vector<char *> argv {const_cast<char *>(path.c_str())};
        for (auto &argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        // The error comes back as the return value, and the pid is not to be relied on after a
        // failure, so it is reset.
        if (posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        // Only the parent's own ends remain. With its copy of the child's output closed, a read
        // reports the end once the child exits.
        m_input = input[1];
        m_output = output[0];
        // A server that stops reading must fail the test, not end it.
        std::signal(SIGPIPE, SIG_IGN);
    }
    ~ServerProcess()
    {
        closeInput();
        if (m_output >= 0)
            ::close(m_output);
        // A process already reaped by wait() is left alone, because its pid may since belong to
        // another process.
        if (m_pid > 0 && !m_exit) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    // A copy would close the same descriptors and kill the same process a second time.
    ServerProcess(const ServerProcess &) = delete;
    ServerProcess &operator=(const ServerProcess &) = delete;

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }

    bool sendBytes(std::string_view bytes)
    {
        // A pipe may take only part of the bytes, so the rest is offered again until none is left.
        // With SIGPIPE ignored, a reader that has gone shows as a failed write and returns false.
        while (!bytes.empty()) {
            const ssize_t written = ::write(m_input, bytes.data(), bytes.size());
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return true;
    }
    static std::string framed(const nlohmann::json &message)
    {
        // The length counts UTF-8 bytes, not characters: "测" adds 3.
        const std::string body = message.dump();
        return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    }
    bool send(const nlohmann::json &message) { return sendBytes(framed(message)); }
    bool request(int id, const std::string &method,
                 nlohmann::json params = nlohmann::json::object())
    {
        return send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
    }
    bool notify(const std::string &method, nlohmann::json params = nlohmann::json::object())
    {
        return send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
    }
    void closeInput()
    {
        if (m_input >= 0)
            ::close(m_input);
        // Makes a second call harmless; the destructor calls this again after a test has done so.
        m_input = -1;
    }

    // The next message, strictly framed; nullopt on a timeout, the end of the output or bytes
    // that are no message (then malformed() is set).
    std::optional<nlohmann::json> next(std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        // One deadline covers the whole message, however many reads it takes.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            // The buffer is tried before the pipe, since one read can bring several messages and
            // poll() would not report those already taken.
            if (auto message = take())
                return message;
            if (m_malformed)
                return std::nullopt;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return std::nullopt;
            pollfd fd {m_output, POLLIN, 0};
            // A timeout or an interrupted poll goes back to the top, where the deadline decides.
            if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0)
                continue;
            char buffer[65536];
            const ssize_t got = ::read(m_output, buffer, sizeof buffer);
            if (got <= 0)
                return std::nullopt;
            m_buffer.append(buffer, static_cast<std::size_t>(got));
        }
    }
    // The answer to the request, keeping the notifications that come before it.
    std::optional<nlohmann::json> answer(int id)
    {
        while (auto message = next()) {
            // A request from the server may carry the same id but also has a method, so it is not
            // mistaken for the answer.
            if (message->contains("id") && (*message)["id"] == id && !message->contains("method"))
                return message;
            // Anything else is stored, including answers to other ids. The timeout starts afresh
            // with each message.
            m_notifications.push_back(std::move(*message));
        }
        return std::nullopt;
    }
    std::vector<nlohmann::json> &notifications() { return m_notifications; }
    bool malformed() const { return m_malformed; }

    // The exit status once the process ends within the timeout; nullopt if it does not.
    std::optional<int> wait(std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            const pid_t ended = ::waitpid(m_pid, &status, WNOHANG);
            if (ended == m_pid) {
                // Death by a signal follows the shell's convention: signal 11 gives 128 + 11 =
                // 139.
                m_exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return m_exit;
            }
            ::usleep(2000);
        }
        return std::nullopt;
    }

private:
    // An empty result means either that more bytes are needed or that the bytes are no message;
    // m_malformed tells the two apart.
    std::optional<nlohmann::json> take()
    {
        constexpr std::string_view prefix = "Content-Length: ";
        if (m_buffer.size() < prefix.size())
            return std::nullopt;
        if (!m_buffer.starts_with(prefix)) {
            m_malformed = true;
            return std::nullopt;
        }
        const std::size_t end = m_buffer.find("\r\n\r\n");
        if (end == std::string::npos)
            return std::nullopt;
        // For "Content-Length: 5", end is 17, the digits start at 16 and the body at 21, so 26
        // bytes are needed before the message is taken.
        const std::size_t length = std::stoul(m_buffer.substr(prefix.size(), end - prefix.size()));
        if (m_buffer.size() < end + 4 + length)
            return std::nullopt;
        // The false argument turns exceptions off: a parse failure gives a discarded value, tested
        // below.
        auto message = nlohmann::json::parse(m_buffer.substr(end + 4, length), nullptr, false);
        m_buffer.erase(0, end + 4 + length);
        if (message.is_discarded()) {
            m_malformed = true;
            return std::nullopt;
        }
        return message;
    }

    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    std::optional<int> m_exit;
    std::string m_buffer;
    bool m_malformed = false;
    std::vector<nlohmann::json> m_notifications;
};

} // namespace quorvane::lsp::test
