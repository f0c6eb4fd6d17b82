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

namespace {

constexpr std::uint64_t base = 0x100000001b3u;

// A polynomial hash of each prefix of a word, ASCII letters without case, so that the hash
// of the word less one or two of its bytes takes a few multiplications.
struct PrefixHashes
{
    explicit PrefixHashes(std::string_view word)
        : prefix(word.size() + 1, 0)
        , power(word.size() + 1, 1)
    {
        for (std::size_t i = 0; i < word.size(); ++i) {
            prefix[i + 1] =
                prefix[i] * base + static_cast<unsigned char>(folded(word[i], true)) + 1;
            power[i + 1] = power[i] * base;
        }
    }
    std::uint64_t of(std::size_t from, std::size_t to) const
    {
        return prefix[to] - prefix[from] * power[to - from];
    }
    std::uint64_t without(std::size_t i) const
    {
        const std::size_t n = prefix.size() - 1;
        return of(0, i) * power[n - i - 1] + of(i + 1, n);
    }
    std::uint64_t without(std::size_t i, std::size_t j) const // i < j
    {
        const std::size_t n = prefix.size() - 1;
        return (of(0, i) * power[j - i - 1] + of(i + 1, j)) * power[n - j - 1] + of(j + 1, n);
    }
    std::vector<std::uint64_t> prefix;
    std::vector<std::uint64_t> power;
};

} // namespace

template<typename Visit>
void NearNames::forEachVariant(std::string_view word, int deletions, Visit visit) const
{
    const PrefixHashes hashes(word);
    if (!visit(hashes.of(0, word.size())))
        return;
    for (std::size_t i = 0; deletions >= 1 && i < word.size(); ++i) {
        if (!visit(hashes.without(i)))
            return;
    }
    for (std::size_t i = 0; deletions >= 2 && i < word.size(); ++i) {
        for (std::size_t j = i + 1; j < word.size(); ++j) {
            if (!visit(hashes.without(i, j)))
                return;
        }
    }
}

std::size_t NearNames::slotOf(std::uint64_t hash) const
{
    std::size_t at = (hash * 0x9E3779B97F4A7C15u) >> m_shift;
    const auto tag = static_cast<std::uint32_t>(hash);
    while (m_slots[at].first != none && m_slots[at].tag != tag)
        at = (at + 1) & (m_slots.size() - 1);
    return at;
}

NearNames::NearNames(std::vector<std::string_view> names)
    : m_names(std::move(names))
    , m_seen(m_names.size(), 0)
{
    std::size_t variants = 0;
    for (std::size_t n = 0; n < m_names.size(); ++n) {
        if (m_names[n].size() > indexedLength)
            m_long.push_back(static_cast<std::uint32_t>(n));
        else
            variants += 1 + m_names[n].size() * (m_names[n].size() + 1) / 2;
    }
    const std::size_t size = std::bit_ceil(variants + variants / 2 + 2);
    m_slots.resize(size);
    m_shift = 64 - std::countr_zero(size);
    m_entries.reserve(variants);
    for (std::size_t n = 0; n < m_names.size(); ++n) {
        if (m_names[n].size() > indexedLength)
            continue;
        forEachVariant(m_names[n], maxLimit, [&](std::uint64_t hash) {
            Slot &slot = m_slots[slotOf(hash)];
            slot.tag = static_cast<std::uint32_t>(hash);
            m_entries.push_back({static_cast<std::uint32_t>(n), slot.first});
            slot.first = static_cast<std::uint32_t>(m_entries.size() - 1);
            return true;
        });
    }
}

std::vector<std::size_t> NearNames::within(std::string_view word, int limit, std::size_t most) const
{
    std::vector<std::size_t> found;
    limit = std::min(limit, maxLimit);
    if (m_names.empty() || most == 0 || limit < 0)
        return found;
    if (++m_query == 0) {
        std::fill(m_seen.begin(), m_seen.end(), 0);
        m_query = 1;
    }
    const auto consider = [&](std::uint32_t name) {
        if (m_seen[name] == m_query)
            return;
        m_seen[name] = m_query;
        if (editDistance(word, m_names[name], limit, true) <= limit)
            found.push_back(name);
    };
    for (std::size_t i = 0; i < m_long.size() && found.size() < most; ++i)
        consider(m_long[i]);
    // A word too long to have its deletions filed can be near only a long name.
    if (word.size() > indexedLength + static_cast<std::size_t>(limit))
        return found;
    forEachVariant(word, limit, [&](std::uint64_t hash) {
        for (std::uint32_t e = m_slots[slotOf(hash)].first; e != none && found.size() < most;
             e = m_entries[e].next)
            consider(m_entries[e].name);
        return found.size() < most;
    });
    return found;
}

} // namespace quorvane::language
