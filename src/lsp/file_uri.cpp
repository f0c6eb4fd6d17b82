/*
 * Converts between file URIs and paths, and brings paths to a form that can be compared as text.
 * Parsing cuts a URI into host and path first and decodes the percent escapes afterwards, so an
 * escaped character cannot change where it is cut. pathOfFileUri picks the platform's style for
 * that parsing, and fileUriOf goes the other way. A client may escape a URI differently from
 * fileUriOf, so whether two name the same file is a question for comparablePath, not for the URI
 * text.
 */
#include "file_uri.h"

#include <algorithm>
#include <cctype>

namespace quorvane::lsp {
namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// An incomplete or non-hex escape fails the whole text: "a%20b" gives "a b", but "a%2" gives
// nullopt.
std::optional<std::string> percentDecoded(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded.push_back(text[i]);
            continue;
        }
        const int high = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
        if (high < 0 || low < 0)
            return std::nullopt;
        decoded.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return decoded;
}

// Takes "c:" and "c:/x" but not "c:x", which on Windows is relative to the drive's current folder.
bool isDrive(std::string_view text)
{
    return text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':'
        && (text.size() == 2 || text[2] == '/');
}

std::filesystem::path pathOfUtf8(std::string_view text)
{
    // The char8_t string makes the path read the bytes as UTF-8 rather than in the platform's
    // narrow encoding.
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

} // namespace

std::optional<std::string> pathTextOfFileUri(std::string_view uri, PathStyle style)
{
    constexpr std::string_view scheme = "file:";
    if (uri.size() < scheme.size()
        || !std::equal(scheme.begin(), scheme.end(), uri.begin(), [](char a, char b) {
               return a == std::tolower(static_cast<unsigned char>(b));
           }))
        return std::nullopt;
    std::string_view rest = uri.substr(scheme.size());
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::string_view host;
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('/');
        host = rest.substr(0, slash);
        // With no slash after the host the path is empty, and the check below refuses the URI.
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    auto path = percentDecoded(rest);
    auto hostName = percentDecoded(host);
    if (!path || !hostName || path->empty() || path->find('\0') != std::string::npos)
        return std::nullopt;
    if (*hostName == "localhost")
        hostName->clear();
    // A Posix path has nowhere to put a host, so one that is still set refuses the URI.
    if (style == PathStyle::Posix)
        return hostName->empty() ? path : std::nullopt;
    // "/c:/My Dir" becomes "C:/My Dir": the first slash belongs to the URI, and the drive letter
    // gets one fixed case.
    if ((*path)[0] == '/' && isDrive(std::string_view(*path).substr(1))) {
        path->erase(0, 1);
        (*path)[0] = static_cast<char>(std::toupper(static_cast<unsigned char>((*path)[0])));
    }
    if (!hostName->empty())
        return "//" + *hostName + *path;
    return path;
}

std::optional<std::filesystem::path> pathOfFileUri(std::string_view uri)
{
#ifdef _WIN32
    const auto text = pathTextOfFileUri(uri, PathStyle::Windows);
#else
    const auto text = pathTextOfFileUri(uri, PathStyle::Posix);
#endif
    if (!text)
        return std::nullopt;
    return pathOfUtf8(*text);
}

std::string fileUriOf(const std::filesystem::path &path)
{
    const std::u8string u8 = path.generic_u8string();
    std::string_view text(reinterpret_cast<const char *>(u8.data()), u8.size());
    std::string uri = "file://";
    std::string_view host;
    // "//srv/share/x" is cut into the host "srv" and the path "/share/x"; the host is then
    // appended unescaped.
    if (text.starts_with("//")) {
        const std::size_t slash = text.find('/', 2);
        host = text.substr(2, slash == std::string_view::npos ? std::string_view::npos : slash - 2);
        text = slash == std::string_view::npos ? std::string_view() : text.substr(slash);
    }
    uri.append(host);
    if (isDrive(text))
        uri.push_back('/');
    static constexpr char hex[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The drive's colon stays plain while a colon elsewhere becomes %3A: "C:/a b" ends as
        // "/C:/a%20b" after the scheme.
        const bool driveColon = i == 1 && isDrive(text);
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/'
            || driveColon) {
            uri.push_back(static_cast<char>(c));
        } else {
            uri.push_back('%');
            uri.push_back(hex[c >> 4]);
            uri.push_back(hex[c & 15]);
        }
    }
    return uri;
}

// Past making the path absolute this works on its text alone: "/a/b/../c" becomes "/a/c", links
// are not followed and the file need not exist. If no absolute path can be had, the path is used
// as given.
std::string comparablePath(const std::filesystem::path &path)
{
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error)
        absolute = path;
    const std::u8string u8 = absolute.lexically_normal().generic_u8string();
    std::string text(reinterpret_cast<const char *>(u8.data()), u8.size());
#ifdef _WIN32
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
#endif
    return text;
}

} // namespace quorvane::lsp
