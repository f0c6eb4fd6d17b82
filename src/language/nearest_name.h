#pragma once

#include <array>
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
// every pair: the names, in order with case aside, form a tree of their beginnings (a node for
// each beginning that a name has, the nodes below it right after it). The search works out the
// table of edit distances a column per node, so that names which begin alike share the columns
// of what they share, and leaves a node and all below it once no entry near the diagonal is
// within the limit, or could be with the lengths of the names below. Near the root nearly every
// beginning is within the limit, so that the search would meet most of many names that begin in
// many ways: past fewBeginnings of them, the beginnings of beginningLength bytes (and the names
// shorter than that) are filed under the strings that deleting up to maxLimit of their bytes
// leaves, and the search starts only at those that share such a string with a beginning of the
// word.
class NearNames
{
public:
    static constexpr int maxLimit = 2;

    explicit NearNames(std::vector<std::string_view> names);

    // The indices of names within limit (at most maxLimit) of word, letter case aside, each
    // once; the search stops once most are found.
    std::vector<std::size_t> within(std::string_view word, int limit, std::size_t most) const;

private:
    // Longer names are compared one by one: a word's column must fit in 64 bits.
    static constexpr std::size_t indexedLength = 60;
    // Long enough that the strings its deletions leave tell beginnings apart.
    static constexpr int beginningLength = 2 * maxLimit + 2;
    // Up to this many beginnings, the search starts at the root.
    static constexpr std::size_t fewBeginnings = 128;
    static constexpr std::uint32_t none = UINT32_MAX;
    struct Node
    {
        std::uint32_t end = 0; // the node after the last one below it
        std::uint32_t namesBegin = 0; // in m_order, the names that end at this node
        std::uint32_t namesEnd = 0;
        std::uint8_t depth = 0; // the length of its beginning, whose last byte is byte
        std::uint8_t shortest = UINT8_MAX; // the lengths of the names at and below it
        std::uint8_t longest = 0;
        char byte = 0; // ASCII letters in lower case
    };
    // A node of beginningLength bytes, or of a shorter name, and its bytes.
    struct Beginning
    {
        std::uint32_t node;
        std::uint8_t depth;
        std::array<char, beginningLength> bytes;
    };
    // One string that deletions leave, by 32 bits of its hash, and the last beginning filed
    // under it.
    struct Slot
    {
        std::uint32_t tag = 0;
        std::uint32_t first = none;
    };
    struct Entry
    {
        std::uint32_t beginning;
        std::uint32_t next; // the entry filed before it under the same string, or none
    };

    void search(std::string_view word, int limit, std::size_t most,
                std::vector<std::size_t> &found) const;
    std::size_t slotOf(std::uint64_t hash) const;

    std::vector<std::string_view> m_names;
    std::vector<std::uint32_t> m_order; // the indexed names, in order with case aside
    std::vector<Node> m_nodes; // the first is the empty beginning
    std::vector<std::uint32_t> m_long; // names longer than indexedLength
    std::vector<Beginning> m_beginnings;
    std::vector<Slot> m_slots; // open addressing, a power of two in size; none for few
    std::vector<Entry> m_entries;
    int m_shift = 64;
    int m_shortestFiled = beginningLength; // the length of the shortest string filed
};

} // namespace quorvane::language
