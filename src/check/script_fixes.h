#pragma once

#include "language/analyzer.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// Whether --fix makes a finding's fix: only a certain one, and only in the script itself,
// never in an #inc file.
bool isAppliedByFixing(const language::Fix &fix);

struct SplicedFixes
{
    std::string bytes;
    std::size_t applied = 0; // fixes made
};

// The script's file bytes with the fixes made in them. text is what decodeScript gave for
// those bytes, and the edits' places are in it; each edit's new text is encoded to code
// page 936 and put in place of the bytes its range covers, and every other byte stays as it
// was. A fix whose edits overlap those of a fix made before it, or whose text the code page
// cannot hold, is left out.
SplicedFixes spliceFixes(std::string_view fileBytes, std::string_view text,
                         const std::vector<const language::Fix *> &fixes);

} // namespace quorvane
