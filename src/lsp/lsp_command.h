#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::lsp {

// Serves the protocol on the byte streams until exit or the end of the input: read gives up
// to size bytes as soon as any are there (0 at the end, negative on failure), write takes one
// whole framed message. Messages are read on a thread of their own, so that changes sent
// without waiting are taken together and cancellations are seen before the requests they
// cancel are answered. Returns the exit status: 0 after shutdown, else 1. readSettings: whether
// the settings files beside the documents count.
int serveLanguage(std::function<std::ptrdiff_t(char *, std::size_t)> read,
                  const std::function<void(std::string_view)> &write, std::ostream &log,
                  const std::filesystem::path &programFolder, bool readSettings = true);

// --lsp: the server on standard input and output, its log on standard error; readSettings:
// whether the settings files beside the documents count. Returns the exit status.
int runLspCommand(const std::filesystem::path &programFolder, bool readSettings = true);

} // namespace quorvane::lsp
