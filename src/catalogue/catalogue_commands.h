#pragma once

#include "language/command_set.h"

#include <filesystem>
#include <optional>

namespace quorvane {

// The commands a script may use, from the catalogue file as it is now: every index's name and
// syntax line, and its description when asked for (the chosen language's where it has one);
// nullopt when the file cannot be read.
std::optional<language::CommandSet> loadCommandSet(const std::filesystem::path &catalogue,
                                                   bool withDescriptions = false);

} // namespace quorvane
