#pragma once

#include <string_view>

namespace quorvane::language {

// The edit distance between two words: insertions, deletions, substitutions and swaps of two
// neighbouring characters ("mvo" for "mov") count one each; bytes are compared, ASCII letters
// without case when foldCase is given. Above limit the result is limit + 1, found without
// computing the whole distance.
int editDistance(std::string_view a, std::string_view b, int limit, bool foldCase = false);

} // namespace quorvane::language
