#pragma once

#include "language/lexer.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <span>
#include <vector>

namespace quorvane::lsp {

// The token types and modifiers the server announces, in the order the encoded numbers refer
// to: standard names where one fits the lexer's kind, and "unknownCommand" of our own.
nlohmann::json semanticTokensLegend();

// Appends one line's tokens to data in the protocol's relative encoding: deltaLine, deltaStart,
// length, type, modifiers, five numbers a token. previousLine and previousStart carry from
// line to line; the tokens' columns are already in the negotiated unit.
void encodeSemanticTokens(std::uint32_t lineIndex, std::span<const language::Token> tokens,
                          std::uint32_t &previousLine, std::uint32_t &previousStart,
                          std::vector<std::uint32_t> &data);

} // namespace quorvane::lsp
