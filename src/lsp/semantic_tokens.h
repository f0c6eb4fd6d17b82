#pragma once

#include "language/columns.h"
#include "language/lexer.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

namespace quorvane::lsp {

// The token types and modifiers the server announces, in the order the encoded numbers refer
// to: standard names where one fits the lexer's kind, and "unknownCommand" of our own.
nlohmann::json semanticTokensLegend();

// Appends one line's tokens to data in the protocol's relative encoding: deltaLine, deltaStart,
// length, type, modifiers, five numbers a token. previousLine and previousStart carry from
// line to line; columns are converted from code points to unit.
void encodeSemanticTokens(std::string_view line, std::uint32_t lineIndex,
                          const std::vector<language::Token> &tokens, language::ColumnUnit unit,
                          std::uint32_t &previousLine, std::uint32_t &previousStart,
                          std::vector<std::uint32_t> &data);

} // namespace quorvane::lsp
