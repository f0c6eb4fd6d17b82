#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quorvane::language {

enum class IncludeStatus : std::uint8_t {
    Read,
    Missing, // no such file: the engine includes nothing
    Unreadable, // there may be a file, but its text is not known here
};

struct IncludeFile
{
    IncludeStatus status = IncludeStatus::Unreadable;
    std::string text; // UTF-8, for Read
};

// Gives the text of an #inc file by the name written between the quotes. The analyzer reads
// no file itself.
using IncludeResolver = std::function<IncludeFile(std::string_view name)>;

} // namespace quorvane::language
