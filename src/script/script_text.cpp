#include "script_text.h"

namespace quorvane {

bool isBlank(std::string_view text)
{
    return text.find_first_not_of(' ') == std::string_view::npos;
}

std::string appendCommand(std::string_view script, std::string_view name)
{
    if (isBlank(script))
        return std::string(name);
    std::string result;
    result.reserve(script.size() + lineBreak.size() + name.size());
    result.append(script).append(lineBreak).append(name);
    return result;
}

} // namespace quorvane
