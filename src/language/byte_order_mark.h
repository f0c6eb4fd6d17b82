#pragma once

#include "analyzer.h"
#include "command_set.h"

#include <optional>
#include <string_view>

namespace quorvane::language {

// The finding for a script whose file starts with a UTF-8 byte-order mark that the text being
// analysed does not show: an editor dropped the mark, or read its bytes as other characters.
// fileFirstLine is the file's first line decoded as a script is, the mark as U+FEFF. It stands
// at the start of the first line, without a fix, as the text has no mark to delete; nullopt
// where the line has no mark, where the engine drops the line with the mark (a directive), and
// where the analysis already reports it.
std::optional<Diagnostic> byteOrderMarkOnDisk(const CommandSet &commands,
                                              std::string_view fileFirstLine,
                                              const ScriptAnalysis &analysis);

} // namespace quorvane::language
