#pragma once

#include "command_set.h"
#include "include_file.h"
#include "script_analysis.h"

#include <string_view>

namespace quorvane::language {

// Finds what the engine would fail on or do against the writer's evident meaning. Where the
// text alone cannot decide (a name set elsewhere, an operand built at run time) it is silent.
ScriptAnalysis analyseScript(const CommandSet &commands, std::string_view text,
                             const IncludeResolver &includes = {});

} // namespace quorvane::language
