#include "script_fixes.h"

#include "language/line_index.h"
#include "platform/code_page.h"

#include <algorithm>
#include <optional>

namespace quorvane {
namespace {

struct Splice
{
    std::size_t begin; // UTF-8 offsets in the text, then byte offsets in the file
    std::size_t end;
    std::string bytes; // the new text in code page 936
};

// The UTF-8 offset of a place in the text; nullopt for a line the text does not have.
std::optional<std::size_t> textOffset(const language::LineIndex &lines, int line, int column)
{
    if (line < 0 || column < 0 || static_cast<std::size_t>(line) >= lines.lineCount())
        return std::nullopt;
    return lines.offsetOf(static_cast<std::size_t>(line), static_cast<std::size_t>(column));
}

} // namespace

bool isAppliedByFixing(const language::Fix &fix)
{
    return fix.applicability == language::Applicability::Certain && !fix.edits.empty()
        && std::all_of(fix.edits.begin(), fix.edits.end(),
                       [](const language::TextEdit &edit) { return edit.range.file.empty(); });
}

SplicedFixes spliceFixes(std::string_view fileBytes, std::string_view text,
                         const std::vector<const language::Fix *> &fixes)
{
    const language::LineIndex lines(text, language::LineBreaks::Engine);
    std::vector<Splice> splices;
    SplicedFixes result;
    for (const language::Fix *fix : fixes) {
        std::vector<Splice> own;
        for (const auto &edit : fix->edits) {
            const auto begin = textOffset(lines, edit.range.line, edit.range.startColumn);
            const auto end = textOffset(lines, edit.range.line, edit.range.endColumn);
            auto bytes = encodeCodePage(edit.newText);
            if (!begin || !end || *end < *begin || !bytes) {
                own.clear();
                break;
            }
            own.push_back({*begin, *end, bytes->bytes()});
        }
        const auto overlaps = [&](const Splice &a) {
            const auto touches = [&](const Splice &b) {
                // Two insertions at one place would depend on their order.
                return (a.begin < b.end && b.begin < a.end)
                    || (a.begin == b.begin && (a.begin == a.end || b.begin == b.end));
            };
            return std::any_of(splices.begin(), splices.end(), touches)
                || std::count_if(own.begin(), own.end(), touches) > 1;
        };
        if (own.empty() || std::any_of(own.begin(), own.end(), overlaps))
            continue;
        splices.insert(splices.end(), own.begin(), own.end());
        ++result.applied;
    }
    std::sort(splices.begin(), splices.end(),
              [](const Splice &a, const Splice &b) { return a.begin < b.begin; });

    // Text offsets to file offsets: a byte-order mark is the same three bytes in both, and
    // the rest is counted through the decoder's offsets, UTF-16 unit by unit.
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    const std::size_t skipped = fileBytes.starts_with(mark) && text.starts_with(mark) ? 3 : 0;
    const DecodedText decoded =
        decodeWithOffsets(fileBytes.substr(skipped), TextEncoding::CodePage936);
    std::size_t textAt = skipped;
    std::size_t unit = 0;
    const auto fileOffset = [&](std::size_t offset) {
        for (; textAt < offset && textAt < text.size(); ++textAt) {
            const auto byte = static_cast<unsigned char>(text[textAt]);
            if ((byte & 0xC0) != 0x80)
                unit += byte >= 0xF0 ? 2 : 1;
        }
        if (offset < skipped)
            return offset;
        return skipped + decoded.offsets[std::min(unit, decoded.offsets.size() - 1)];
    };
    std::vector<std::pair<std::size_t, std::size_t>> places;
    for (const auto &splice : splices) {
        const std::size_t begin = fileOffset(splice.begin);
        places.emplace_back(begin, fileOffset(splice.end));
    }
    std::size_t done = 0;
    for (std::size_t i = 0; i < splices.size(); ++i) {
        result.bytes.append(fileBytes.substr(done, places[i].first - done));
        result.bytes += splices[i].bytes;
        done = places[i].second;
    }
    result.bytes.append(fileBytes.substr(done));
    return result;
}

} // namespace quorvane
