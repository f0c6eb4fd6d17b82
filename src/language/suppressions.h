#pragma once

#include "diagnostic.h"

#include <string_view>
#include <vector>

namespace quorvane::language {

// The findings that the script's own directives leave standing. A directive is a comment line
// of its own, which the engine skips:
//     // quorvane-disable-next-line CODE[, CODE...]   the next line
//     // quorvane-disable CODE[, CODE...]             the whole script
// (";" may stand for "//"). A directive naming a code that does not exist, and one written
// where it does not count (after a command, in a /* */ comment), is a warning itself, which
// a directive can silence in turn. text is the whole script the findings were made on.
std::vector<Diagnostic> applySuppressions(std::string_view text,
                                          std::vector<Diagnostic> diagnostics);

} // namespace quorvane::language
