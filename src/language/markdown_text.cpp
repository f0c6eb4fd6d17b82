/*
 * Turns plain text into Markdown that displays it literally, either by escaping single characters
 * or by fencing the whole text.
 */
#include "markdown_text.h"

#include <algorithm>

namespace quorvane::language {

std::string markdownEscaped(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        if (std::string_view("\\`*_[]<>#|~&").find(c) != std::string_view::npos)
            escaped.push_back('\\');
        escaped.push_back(c);
    }
    return escaped;
}

std::string markdownFenced(std::string_view text, std::string_view language)
{
    std::size_t longest = 0;
    std::size_t run = 0;
    for (const char c : text) {
        run = c == '`' ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    // Text whose longest run is 4 backticks gets a fence of 5; text with none still gets 3.
    const std::string fence(std::max<std::size_t>(3, longest + 1), '`');
    std::string block = fence;
    block.append(language).append("\n").append(text);
    // The closing fence must begin a line of its own.
    if (!text.empty() && text.back() != '\n')
        block.push_back('\n');
    block.append(fence);
    return block;
}

} // namespace quorvane::language
