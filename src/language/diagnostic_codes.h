#pragma once

#include "diagnostic.h"

#include <span>
#include <string_view>

namespace quorvane::language {

// One kind of finding. The name is stable: scripts silence it by name, pipelines filter on it,
// and every front end shows the same one.
struct DiagnosticCode
{
    std::string_view name; // kebab-case, such as "unknown-command"
    Severity severity; // the usual severity of findings of this kind
    std::string_view summary; // one Chinese line
    std::string_view explanation; // Chinese, a paragraph or two
    std::string_view wrong; // a script line that draws the finding
    std::string_view right; // the same line written as the engine wants it
};

std::span<const DiagnosticCode> diagnosticCodes(); // in name order
const DiagnosticCode *findDiagnosticCode(std::string_view name);

} // namespace quorvane::language
