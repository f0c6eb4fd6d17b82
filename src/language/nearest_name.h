#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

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

// The names within a small edit distance of a word, letter case aside, found without comparing
// every pair: each name is filed under the strings that deleting up to two of its characters
// leaves, and two words within distance k (swaps included) leave a common one with at most k
// deletions on each side.
class NearNames
{
public:
    static constexpr int maxLimit = 2;

    explicit NearNames(std::vector<std::string_view> names);

    // The indices of names within limit (at most maxLimit) of word, letter case aside, each
    // once; the search stops once most are found.
    std::vector<std::size_t> within(std::string_view word, int limit, std::size_t most) const;

private:
    static constexpr std::uint32_t none = UINT32_MAX;
    // Longer names are compared one by one: their deletions would be too many.
    static constexpr std::size_t indexedLength = 64;
    // One string that deletions leave, by 32 bits of its hash, and the last name filed under it.
    struct Slot
    {
        std::uint32_t tag = 0;
        std::uint32_t first = none;
    };
    struct Entry
    {
        std::uint32_t name;
        std::uint32_t next; // the name filed before it under the same string, or none
    };

    // Visits the hash of the word and of what deleting one, then two of its bytes leaves, as
    // long as visit returns true.
    template<typename Visit>
    void forEachVariant(std::string_view word, int deletions, Visit visit) const;
    std::size_t slotOf(std::uint64_t hash) const;

    std::vector<std::string_view> m_names;
    std::vector<Slot> m_slots; // open addressing, a power of two in size
    std::vector<Entry> m_entries;
    int m_shift = 64;
    std::vector<std::uint32_t> m_long; // names longer than indexedLength
    mutable std::vector<std::uint32_t> m_seen; // per name: the query that last met it
    mutable std::uint32_t m_query = 0;
};

} // namespace quorvane::language
