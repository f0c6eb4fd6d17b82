#include "nearest_name.h"

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

namespace quorvane::language {
namespace {

char folded(char c, bool foldCase)
{
    return foldCase && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

int editDistance(std::string_view a, std::string_view b, int limit, bool foldCase)
{
    const int over = limit + 1;
    if (limit < 0)
        return over;
    const auto difference = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    if (difference > static_cast<std::size_t>(limit))
        return over;
    // Three rows of the table: the one two back is needed for a swap.
    const std::size_t width = b.size() + 1;
    std::array<int, 3 * 64> small;
    std::vector<int> large;
    if (3 * width > small.size())
        large.resize(3 * width);
    int *before = large.empty() ? small.data() : large.data();
    int *previous = before + width;
    int *current = previous + width;
    for (std::size_t j = 0; j < width; ++j)
        previous[j] = static_cast<int>(j);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = static_cast<int>(i);
        int rowBest = current[0];
        const char ca = folded(a[i - 1], foldCase);
        for (std::size_t j = 1; j < width; ++j) {
            const char cb = folded(b[j - 1], foldCase);
            int cost = std::min(
                {previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (ca == cb ? 0 : 1)});
            if (i > 1 && j > 1 && ca == folded(b[j - 2], foldCase)
                && folded(a[i - 2], foldCase) == cb)
                cost = std::min(cost, before[j - 2] + 1);
            current[j] = cost;
            rowBest = std::min(rowBest, cost);
        }
        if (rowBest > limit)
            return over;
        std::swap(before, previous);
        std::swap(previous, current);
    }
    return std::min(previous[b.size()], over);
}

std::uint64_t byteSet(std::string_view word)
{
    std::uint64_t set = 0;
    for (const char c : word)
        set |= std::uint64_t(1) << (static_cast<unsigned char>(folded(c, true)) % 64);
    return set;
}

int distanceBound(std::string_view a, std::uint64_t aSet, std::string_view b, std::uint64_t bSet)
{
    const auto lengths = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    const int bits = std::popcount(aSet ^ bSet);
    return std::max(static_cast<int>(std::min<std::size_t>(lengths, 1 << 20)), (bits + 1) / 2);
}

} // namespace quorvane::language
