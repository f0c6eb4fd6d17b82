#pragma once

#include <cstdint>
#include <string_view>

namespace quorvane::language {

// The edit distance between two words: insertions, deletions, substitutions and swaps of two
// neighbouring characters ("mvo" for "mov") count one each; bytes are compared, ASCII letters
// without case when foldCase is given. Above limit the result is limit + 1, found without
// computing the whole distance.
int editDistance(std::string_view a, std::string_view b, int limit, bool foldCase = false);

// The bytes of a word, ASCII letters without case, as a set folded into 64 bits. One edit
// changes at most two of its bits, so two words whose sets differ in more than 2 × limit
// bits, or whose lengths differ by more than limit, are farther apart than limit.
std::uint64_t byteSet(std::string_view word);

// A distance no greater than the edit distance of two words, from their lengths and sets.
int distanceBound(std::string_view a, std::uint64_t aSet, std::string_view b, std::uint64_t bSet);

} // namespace quorvane::language
