#pragma once

#include <optional>
#include <string>

namespace quorvane {

// The user's interface language as a locale name ("en-US") where the system keeps one apart
// from the environment (Windows); nullopt where the environment says it.
std::optional<std::string> userInterfaceLanguage();

} // namespace quorvane
