#pragma once

#include "script_analysis.h"

#include <string_view>

namespace quorvane::language {

// The analysis of a text, whose places count the engine's lines, with every place in the
// script itself (findings, their related places and fixes, symbols) moved to the editor's
// lines, in which a lone CR ends a line too: for the window's editor, at its edge. A finding
// that runs over a lone CR is marked up to the end of the editor line it starts on. Places in
// #inc files stay as they are.
ScriptAnalysis onEditorLines(ScriptAnalysis analysis, std::string_view text);

} // namespace quorvane::language
