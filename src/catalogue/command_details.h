#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quorvane {

// The details pane's text: name, syntax and description under their labels, CR LF breaks.
std::string composeDetails(std::string_view name, std::string_view syntax,
                           std::string_view description);

// Reads the syntax and description stored under the list position from the file as it is
// now; the name is the list entry's own text. The description is the chosen language's one
// for that name where it has one.
std::string commandDetails(const std::filesystem::path &catalogue, int position,
                           std::string_view name);

} // namespace quorvane
