#pragma once

// The analyzer's checks, one family of findings each. Every check reads the context and
// reports; none sees what another reported. The analyzer runs them all.

#include "language/analysis_context.h"
#include "language/findings.h"

#include <cstddef>
#include <optional>

namespace quorvane::language::checks {

// Markers and comments that the engine reads otherwise than they look (line_flags.cpp).
void lineFlags(const AnalysisContext &context, Findings &findings);
// #inc lines: bad-include, missing-include (includes.cpp).
void includes(const AnalysisContext &context, Findings &findings);
// Byte-order marks, UTF-16 files and a Ctrl+Z that ends the script early (encoding.cpp).
void encoding(const AnalysisContext &context, Findings &findings);
// Labels defined twice (labels.cpp); missing labels are an operand's, in commands.cpp.
void duplicateLabels(const AnalysisContext &context, Findings &findings);
// Variables whose name is also a hex number (variables.cpp).
void hexLikeVariables(const AnalysisContext &context, Findings &findings);
// Command lines: the command word, the operand count and each operand (commands.cpp).
void commands(const AnalysisContext &context, Findings &findings);
// The level of a comment that the engine keeps in a command line (";" on a line with "//",
// "//" between quotes), whose byte marker lies in it: an error where the operand it lands in
// then fails. nullopt for a line commands() does not read (unknown command, assembler).
std::optional<Severity> keptCommentLevel(const AnalysisContext &context, std::size_t line,
                                         std::size_t marker);
// IF blocks that the engine's scan does not close, ELSE and ENDIF after no IF (if_blocks.cpp).
void ifBlocks(const AnalysisContext &context, Findings &findings);

} // namespace quorvane::language::checks
