/*
 * Gives no language, which sends the caller to the environment.
 */
#include "user_language.h"

namespace quorvane {

std::optional<std::string> userInterfaceLanguage()
{
    return std::nullopt;
}

} // namespace quorvane
