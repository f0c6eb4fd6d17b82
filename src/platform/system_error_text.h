#pragma once

#include <string>
#include <system_error>

namespace quorvane {

// An operating-system error as the program's messages say it, in the chosen language: the
// common ones in our own words, any other as its number, since the system's own text is not
// in the interface's language.
std::string systemErrorText(std::error_code error);

} // namespace quorvane
