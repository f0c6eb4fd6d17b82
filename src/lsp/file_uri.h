#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::lsp {

enum class PathStyle { Posix, Windows };

// The path a file: URI names, as UTF-8 text in the style given: percent escapes decoded,
// "file:///c%3A/x" and "file:///C:/x" as the drive path "C:/x" (Windows style only), and
// "file://host/share/x" as the UNC path "//host/share/x" (Windows style only). nullopt for
// another scheme, a malformed escape or a NUL.
std::optional<std::string> pathTextOfFileUri(std::string_view uri, PathStyle style);

// The same for this system, as a path. The path a file: URI names: percent escapes decoded as UTF-8, "file:///c%3A/x" and
// "file:///C:/x" as the drive path C:/x, "file://host/share/x" as a UNC path on Windows.
// nullopt for another scheme or a malformed escape.
std::optional<std::filesystem::path> pathOfFileUri(std::string_view uri);

// The file: URI of an absolute path, every byte but the unreserved ones and "/" escaped (and
// the drive's colon kept), as editors write them.
std::string fileUriOf(const std::filesystem::path &path);

// A path in the form two paths of the same file share, for comparing them: made absolute,
// normalised, and on Windows without regard to letter case.
std::string comparablePath(const std::filesystem::path &path);

} // namespace quorvane::lsp
