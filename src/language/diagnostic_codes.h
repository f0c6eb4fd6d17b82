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
    std::string_view summary; // one line, in the chosen language
    std::string_view explanation; // a paragraph or two, in the chosen language
    std::string_view wrong; // a script line that draws the finding
    std::string_view right; // the same line written as the engine wants it
};

// In name order, with the texts in the language chosen when they are asked for.
std::span<const DiagnosticCode> diagnosticCodes();
const DiagnosticCode *findDiagnosticCode(std::string_view name);

} // namespace quorvane::language
