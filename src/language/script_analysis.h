#pragma once

#include "diagnostic.h"
#include "symbols.h"

#include <string>
#include <vector>

namespace quorvane::language {

struct ScriptAnalysis
{
    std::vector<Diagnostic> diagnostics; // in line and column order
    std::vector<std::string> labels; // of the script and its #inc files, first definitions
    std::vector<std::string> variables; // declared or created anywhere, reserved ones excluded
    SymbolIndex symbols; // labels and variables with every place they stand
};

} // namespace quorvane::language
