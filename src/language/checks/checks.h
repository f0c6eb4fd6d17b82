#pragma once

// The analyzer's checks, one family of findings each. Every check reads the context and
// reports; none sees what another reported. The analyzer runs them all.

#include "language/analysis_context.h"
#include "language/findings.h"

namespace quorvane::language::checks {

// Markers and comments that the engine reads otherwise than they look (line_flags.cpp).
void lineFlags(const AnalysisContext &context, Findings &findings);
// #inc lines: bad-include, missing-include (includes.cpp).
void includes(const AnalysisContext &context, Findings &findings);
// Byte-order marks and UTF-16 files (encoding.cpp).
void encoding(const AnalysisContext &context, Findings &findings);
// Labels defined twice (labels.cpp); missing labels are an operand's, in commands.cpp.
void duplicateLabels(const AnalysisContext &context, Findings &findings);
// Variables whose name is also a hex number (variables.cpp).
void hexLikeVariables(const AnalysisContext &context, Findings &findings);
// Command lines: the command word, the operand count and each operand (commands.cpp).
void commands(const AnalysisContext &context, Findings &findings);
// IF blocks that the engine's scan does not close, ELSE and ENDIF after no IF (if_blocks.cpp).
void ifBlocks(const AnalysisContext &context, Findings &findings);

} // namespace quorvane::language::checks
