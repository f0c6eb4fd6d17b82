#include "nearest_name.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string>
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

// A polynomial hash of each beginning of a word of up to 63 bytes, ASCII letters without case,
// so that the hash of a beginning less one or two of its bytes takes a few multiplications.
class PrefixHashes
{
public:
    explicit PrefixHashes(std::string_view word)
    {
        for (std::size_t i = 0; i < word.size(); ++i) {
            m_prefix[i + 1] =
                m_prefix[i] * base + static_cast<unsigned char>(folded(word[i], true)) + 1;
            m_power[i + 1] = m_power[i] * base;
        }
    }

    // Visits the hash of what deleting from fewest to most of the first n bytes leaves.
    template<typename Visit>
    void forEachVariant(std::size_t n, int fewest, int most, Visit visit) const
    {
        if (fewest <= 0 && most >= 0)
            visit(of(0, n));
        for (std::size_t i = 0; fewest <= 1 && most >= 1 && i < n; ++i)
            visit(of(0, i) * m_power[n - i - 1] + of(i + 1, n));
        for (std::size_t i = 0; most >= 2 && i < n; ++i) {
            for (std::size_t j = i + 1; j < n; ++j)
                visit((of(0, i) * m_power[j - i - 1] + of(i + 1, j)) * m_power[n - j - 1]
                      + of(j + 1, n));
        }
    }

private:
    std::uint64_t of(std::size_t from, std::size_t to) const
    {
        return m_prefix[to] - m_prefix[from] * m_power[to - from];
    }

    std::array<std::uint64_t, 64> m_prefix {};
    std::array<std::uint64_t, 64> m_power {1};
};

} // namespace

NearNames::NearNames(std::vector<std::string_view> names)
    : m_names(std::move(names))
{
    // The indexed names with case aside, in order, each with its index.
    std::size_t bytes = 0;
    for (const std::string_view name : m_names)
        bytes += name.size() <= indexedLength ? name.size() : 0;
    std::string lower;
    lower.reserve(bytes);
    std::vector<std::pair<std::string_view, std::uint32_t>> sorted;
    for (std::size_t n = 0; n < m_names.size(); ++n) {
        if (m_names[n].size() > indexedLength) {
            m_long.push_back(static_cast<std::uint32_t>(n));
            continue;
        }
        const std::size_t start = lower.size();
        for (const char c : m_names[n])
            lower += folded(c, true);
        sorted.emplace_back(std::string_view(lower).substr(start), static_cast<std::uint32_t>(n));
    }
    std::sort(sorted.begin(), sorted.end());

    // Each name after the one before it in order: the nodes of the beginning they share are
    // there already. The path holds the nodes of the name before, the empty beginning first;
    // a node that leaves it has all that is below it.
    m_nodes.emplace_back();
    std::vector<std::uint32_t> path {0};
    const auto close = [&] {
        Node &node = m_nodes[path.back()];
        node.end = static_cast<std::uint32_t>(m_nodes.size());
        path.pop_back();
        Node &above = m_nodes[path.back()];
        above.shortest = std::min(above.shortest, node.shortest);
        above.longest = std::max(above.longest, node.longest);
    };
    const auto begins = [&](std::string_view text) {
        Beginning &beginning = m_beginnings.emplace_back();
        beginning.node = path.back();
        beginning.depth = static_cast<std::uint8_t>(text.size());
        std::copy(text.begin(), text.end(), beginning.bytes.begin());
    };
    std::string_view before;
    m_order.reserve(sorted.size());
    for (const auto &[name, index] : sorted) {
        const std::size_t shared =
            std::mismatch(name.begin(), name.end(), before.begin(), before.end()).first
            - name.begin();
        while (path.size() > shared + 1)
            close();
        for (std::size_t depth = shared; depth < name.size(); ++depth) {
            path.push_back(static_cast<std::uint32_t>(m_nodes.size()));
            if (depth + 1 == beginningLength)
                begins(name.substr(0, depth + 1));
            Node &node = m_nodes.emplace_back();
            node.depth = static_cast<std::uint8_t>(depth + 1);
            node.byte = name[depth];
        }
        Node &last = m_nodes[path.back()];
        if (last.namesBegin == last.namesEnd && last.depth < beginningLength)
            begins(name);
        if (last.namesBegin == last.namesEnd)
            last.namesBegin = static_cast<std::uint32_t>(m_order.size());
        last.namesEnd = static_cast<std::uint32_t>(m_order.size() + 1);
        last.shortest = last.longest = static_cast<std::uint8_t>(name.size());
        m_order.push_back(index);
        before = name;
    }
    while (path.size() > 1)
        close();
    m_nodes.front().end = static_cast<std::uint32_t>(m_nodes.size());
    if (m_beginnings.size() <= fewBeginnings)
        return;

    std::size_t variants = 0;
    for (const Beginning &beginning : m_beginnings) {
        const std::size_t n = beginning.depth;
        variants += 1 + n + n * (n - 1) / 2;
    }
    const std::size_t size = std::bit_ceil(variants + variants / 2 + 2);
    m_slots.resize(size);
    m_shift = 64 - std::countr_zero(size);
    m_entries.reserve(variants);
    for (std::size_t b = 0; b < m_beginnings.size(); ++b) {
        const Beginning &beginning = m_beginnings[b];
        const int depth = beginning.depth;
        m_shortestFiled = std::min(m_shortestFiled, std::max(0, depth - maxLimit));
        PrefixHashes(std::string_view(beginning.bytes.data(), beginning.depth))
            .forEachVariant(depth, 0, maxLimit, [&](std::uint64_t hash) {
                Slot &slot = m_slots[slotOf(hash)];
                slot.tag = static_cast<std::uint32_t>(hash);
                m_entries.push_back({static_cast<std::uint32_t>(b), slot.first});
                slot.first = static_cast<std::uint32_t>(m_entries.size() - 1);
            });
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

std::vector<std::size_t> NearNames::within(std::string_view word, int limit, std::size_t most) const
{
    std::vector<std::size_t> found;
    limit = std::min(limit, maxLimit);
    if (m_names.empty() || most == 0 || limit < 0)
        return found;
    for (std::size_t i = 0; i < m_long.size() && found.size() < most; ++i) {
        if (editDistance(word, m_names[m_long[i]], limit, true) <= limit)
            found.push_back(m_long[i]);
    }
    // A word too long for the tree can be near only a long name.
    if (word.size() > indexedLength + static_cast<std::size_t>(limit))
        return found;
    if (limit > 0) {
        search(word, limit, most, found);
        return found;
    }
    // The names that are the word, case aside: those of the node at the end of its path.
    std::size_t at = 0;
    for (const char c : word) {
        const std::size_t end = m_nodes[at].end;
        // The node's children, in the order of their bytes.
        const char byte = folded(c, true);
        for (++at; at < end
             && static_cast<unsigned char>(m_nodes[at].byte) < static_cast<unsigned char>(byte);)
            at = m_nodes[at].end;
        if (at == end || m_nodes[at].byte != byte)
            return found;
    }
    for (std::uint32_t k = m_nodes[at].namesBegin; k < m_nodes[at].namesEnd && found.size() < most;
         ++k)
        found.push_back(m_order[k]);
    return found;
}

namespace {

// The rows of a band after its first, up to four: for the bits of those that are one more than
// the row above (the low four) and one less (the high four), the least of their entries and the
// first's, and the last one, less the first.
struct Steps
{
    std::int8_t least = 0;
    std::int8_t last = 0;
};
constexpr std::array<Steps, 256> bandSteps = [] {
    std::array<Steps, 256> table;
    for (int bits = 0; bits < 256; ++bits) {
        int entry = 0;
        for (int row = 0; row < 4; ++row) {
            entry += (bits >> row & 1) - (bits >> (4 + row) & 1);
            table[bits].least = static_cast<std::int8_t>(std::min<int>(table[bits].least, entry));
        }
        table[bits].last = static_cast<std::int8_t>(entry);
    }
    return table;
}();

// A column of the table of edit distances (see NearNames::search).
struct Column
{
    std::uint64_t up;
    std::uint64_t down;
    std::uint64_t same;
    std::uint64_t matched;
    int first; // the entry of the band's first row
    int nearest; // the least entry of the band
    int whole; // the entry of the word's last row where the band has it, or limit + 1
};

// The column of a node of depth, whose byte the word has in the rows matched, from the column
// to its left.
inline void nextColumn(Column &column, const Column &left, std::uint64_t matched, int depth,
                       int limit, int length)
{
    column.matched = matched;
    const std::uint64_t swapped = ((~left.same & matched) << 1) & left.matched;
    column.same = (((matched & left.up) + left.up) ^ left.up) | matched | left.down | swapped;
    // The first row's entry is the depth, one more than to the left.
    const std::uint64_t across = ((left.down | ~(column.same | left.up)) << 1) | 1;
    const std::uint64_t back = (left.up & column.same) << 1; // one less than to the left
    column.up = back | ~(column.same | across);
    column.down = across & column.same;
    // The band's first entry is the one above and to the left, or one more; each after it the
    // one above it, one more or one less.
    const int top = std::max(0, depth - limit);
    const int bottom = std::min(length, depth + limit);
    column.first =
        depth <= limit ? depth : left.first + static_cast<int>(~column.same >> (top - 1) & 1);
    const std::uint64_t rows = (std::uint64_t(1) << (bottom - top)) - 1;
    const Steps steps = bandSteps[(column.up >> top & rows) | (column.down >> top & rows) << 4];
    column.nearest = column.first + steps.least;
    column.whole = bottom == length ? column.first + steps.last : limit + 1;
}

} // namespace

// The table of edit distances, a column per depth of the tree for the node last met there and
// a row per beginning of the word, kept as bits (Myers' bit vectors, with Hyyrö's term for a
// swap), bit i for the row of the word's first i + 1 bytes: of each column, the rows whose
// entry is one more than the one above (up), one less (down) or the same as the one above and
// to the left (same), and the rows whose last byte is the node's (matched). Only the entries
// within limit of the diagonal (the band) can be within limit.
void NearNames::search(std::string_view word, int limit, std::size_t most,
                       std::vector<std::size_t> &found) const
{
    // A word's rows, and the band around the deepest node, in one 64-bit vector.
    static_assert(indexedLength - 1 + 2 * maxLimit < 64);
    static_assert(2 * maxLimit <= 4, "a band's rows after its first in bandSteps");
    const int length = static_cast<int>(word.size());
    std::array<std::uint64_t, 256> rowsOf {}; // by byte, the rows whose byte of the word it is
    for (int i = 0; i < length; ++i)
        rowsOf[static_cast<unsigned char>(folded(word[i], true))] |= std::uint64_t(1) << i;
    std::array<Column, indexedLength + 1> columns; // by depth
    // Against the empty beginning, each row is one more than the one above.
    columns[0] = {(std::uint64_t(1) << length) - 1, 0, 0, 0, 0, 0, length};

    std::size_t wanted = most - found.size();
    const auto add = [&](const Node &node) {
        for (std::uint32_t k = node.namesBegin; k < node.namesEnd && wanted > 0; ++k, --wanted)
            found.push_back(m_order[k]);
    };
    // With beginnings filed, those that leave a string which a beginning of the word leaves
    // too, as many bytes long give or take limit (a name of beginningLength bytes or more), or
    // the whole word (a shorter name).
    std::vector<std::uint32_t> met;
    if (!m_slots.empty()) {
        const PrefixHashes hashes(word);
        // Room for what deleting up to maxLimit bytes leaves of 2 * maxLimit + 1 beginnings of
        // the word, none longer than beginningLength + maxLimit.
        constexpr std::size_t longest = beginningLength + maxLimit;
        constexpr std::size_t room =
            (2 * maxLimit + 1) * (1 + longest + longest * (longest - 1) / 2);
        std::array<std::uint64_t, room> strings;
        std::size_t count = 0;
        // Only strings of the lengths filed.
        const auto variants = [&](int n) {
            hashes.forEachVariant(static_cast<std::size_t>(n), n - beginningLength,
                                  std::min(limit, n - m_shortestFiled),
                                  [&](std::uint64_t hash) { strings[count++] = hash; });
        };
        for (int n = std::max(0, beginningLength - limit);
             n <= std::min(length, beginningLength + limit); ++n)
            variants(n);
        if (length < beginningLength - limit)
            variants(length);
        // Each string's slot first, so that the reads of the table overlap.
        std::array<std::uint32_t, room> firsts;
        for (std::size_t i = 0; i < count; ++i)
            firsts[i] = m_slots[slotOf(strings[i])].first;
        met.reserve(4 * count);
        for (std::size_t i = 0; i < count; ++i) {
            for (std::uint32_t e = firsts[i]; e != none; e = m_entries[e].next)
                met.push_back(m_entries[e].beginning);
        }
        std::sort(met.begin(), met.end());
        met.erase(std::unique(met.begin(), met.end()), met.end());
    }
    // The columns along a beginning met, and the nodes to walk from it: itself and those below
    // it, or, below a shorter name, itself alone (the longer names have beginnings of their
    // own). Nothing to walk where no name at or below it can be within limit.
    const auto replay = [&](const Beginning &beginning, std::size_t &from, std::size_t &to) {
        if (beginning.depth > length + limit) // met only by a string's hash like another's
            return false;
        if (beginning.depth == 0) { // the empty name
            if (length <= limit)
                add(m_nodes.front());
            return false;
        }
        for (int depth = 1; depth < beginning.depth; ++depth) {
            const char byte = beginning.bytes[static_cast<std::size_t>(depth - 1)];
            Column &column = columns[static_cast<std::size_t>(depth)];
            nextColumn(column, columns[static_cast<std::size_t>(depth - 1)],
                       rowsOf[static_cast<unsigned char>(byte)], depth, limit, length);
            if (column.nearest > limit)
                return false;
        }
        from = beginning.node;
        to = beginning.depth == beginningLength ? m_nodes[beginning.node].end : from + 1;
        return true;
    };

    const std::uint64_t band = (std::uint64_t(1) << (2 * limit + 1)) - 1;
    const Node *const nodes = m_nodes.data();
    // From the root, or from each beginning met: each node after the one above it.
    const std::size_t starts = m_slots.empty() ? 1 : met.size();
    if (m_slots.empty() && length <= limit)
        add(m_nodes.front());
    for (std::size_t start = 0; start < starts && wanted > 0; ++start) {
        std::size_t at = 1;
        std::size_t to = m_nodes.size();
        if (!m_slots.empty() && !replay(m_beginnings[met[start]], at, to))
            continue;
        while (at < to && wanted > 0) {
            const Node &node = nodes[at];
            const int depth = node.depth;
            const Column &left = columns[static_cast<std::size_t>(depth - 1)];
            // The bytes of the word that the band's entries end on, from depth - limit - 1.
            const std::uint64_t ends = band << (depth - 1) >> limit;
            // The column to the left is at the limit everywhere in the band, and none of those
            // bytes is the node's, so that each entry here takes one edit more: nor is any of
            // the node's next siblings that has none of them.
            if (left.nearest >= limit
                && (rowsOf[static_cast<unsigned char>(node.byte)] & ends) == 0) {
                for (at = node.end; at < to && nodes[at].depth == depth
                     && (rowsOf[static_cast<unsigned char>(nodes[at].byte)] & ends) == 0;)
                    at = nodes[at].end;
                continue;
            }
            // No name below is near enough in length.
            if (node.shortest > length + limit || node.longest + limit < length) {
                at = node.end;
                continue;
            }
            Column &column = columns[static_cast<std::size_t>(depth)];
            nextColumn(column, left, rowsOf[static_cast<unsigned char>(node.byte)], depth, limit,
                       length);
            if (column.whole <= limit)
                add(node);
            // The names below the node are shortest to longest bytes long: an entry whose
            // beginning of the word leaves more or fewer bytes than that takes as many edits
            // more.
            const int top = std::max(0, depth - limit);
            const int bottom = std::min(length, depth + limit);
            const int fewer = length - (node.shortest - depth);
            const int more = length - (node.longest - depth);
            const int extra = std::max({0, more - bottom, top - fewer});
            at = column.nearest + extra <= limit ? at + 1 : node.end;
        }
    }
}

} // namespace quorvane::language
