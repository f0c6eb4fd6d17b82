// Arbitrary file bytes, sections, keys and values: reading never fails, and a write that
// succeeds gives its value back and leaves every other key's value as it was.
#include "platform/code_page.h"
#include "platform/profile_string.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <set>
#include <string>
#include <utility>

namespace {

using quorvane::ProfileDocument;

// CR and LF are left out because they end a line, and candidates splits the file at both.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// A name as the reading rules compare it: trimmed, ASCII letters in any case.
std::string normalized(std::string_view name)
{
    while (!name.empty() && isBlank(name.front()))
        name.remove_prefix(1);
    while (!name.empty() && isBlank(name.back()))
        name.remove_suffix(1);
    std::string result(name);
    // Steps by whole characters, because the second byte of a double-byte character can have the
    // value of an ASCII capital. Folding it would turn one character into another and make
    // different names look equal.
    for (std::size_t i = 0; i < result.size();) {
        const std::size_t length = quorvane::codePageCharLength(result, i);
        if (length == 1 && result[i] >= 'A' && result[i] <= 'Z')
            result[i] = static_cast<char>(result[i] - 'A' + 'a');
        i += length;
    }
    return result;
}

// Section and key names that may be in the file, found roughly; each pair is checked.
std::set<std::pair<std::string, std::string>> candidates(const std::string &file)
{
    std::set<std::string> sections, keys;
    std::size_t start = 0;
    // With start equal to the size, one last empty line is looked at; end + 1 then passes the size
    // and ends the loop.
    while (start <= file.size()) {
        std::size_t end = file.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = file.size();
        const std::string line = file.substr(start, end - start);
        // Takes the widest span, from the first '[' to the last ']': "[a]b]" gives "a]b". A wrong
        // guess does no harm, since it is only a name to look up.
        if (const auto open = line.find('['); open != std::string::npos) {
            const auto close = line.rfind(']');
            if (close != std::string::npos && close > open)
                sections.insert(line.substr(open + 1, close - open - 1));
        }
        if (const auto equals = line.find('='); equals != std::string::npos)
            keys.insert(line.substr(0, equals));
        start = end + 1;
    }
    std::set<std::pair<std::string, std::string>> pairs;
    for (const auto &section : sections) {
        // Pairs every section with every key, also those not stored together, so a value that
        // turns up in the wrong section is noticed too.
        for (const auto &key : keys) {
            pairs.emplace(section, key);
            // Stops once 65 pairs are held, which bounds the lookups that one input can cost.
            if (pairs.size() > 64)
                return pairs;
        }
    }
    return pairs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::string section = input.ConsumeRandomLengthString(16);
    const std::string key = input.ConsumeRandomLengthString(16);
    const quorvane::CodePageBytes value(input.ConsumeRandomLengthString(64));
    const auto limit = input.ConsumeIntegralInRange<std::size_t>(0, 1100);
    const std::string file = input.ConsumeRemainingBytesAsString();

    ProfileDocument document(file);
    const auto read = document.value(section, key, limit);
    // The limit counts a terminating NUL, so a limit of 10 allows at most 9 bytes. Zero has its
    // own case because limit - 1 would wrap round to a huge number.
    if (limit == 0 ? !read.empty() : read.size() > limit - 1)
        std::abort();

    const auto others = candidates(file);
    std::vector<quorvane::CodePageBytes> before;
    // The values are kept in the set's order, which the loop after the write follows again with i.
    for (const auto &[s, k] : others)
        before.push_back(document.value(s, k, 4096));

    if (!document.setValue(section, key, value)) {
        if (document.bytes() != file)
            std::abort(); // a refused write changes nothing
        return 0;
    }
    // One byte more than the value and its NUL need: a 5-byte value is read with limit 7, so a
    // result with a stray sixth byte shows up instead of being cut to match.
    if (document.value(section, key, value.size() + 2) != value)
        std::abort();
    // Parsing the written bytes afresh shows that the value is in the file's text and not only in
    // the state of the edited document.
    if (ProfileDocument(document.bytes()).value(section, key, value.size() + 2) != value)
        std::abort();
    std::size_t i = 0;
    for (const auto &[s, k] : others) {
        // Names that differ only in outer blanks or ASCII case mean the written key itself, whose
        // value may change. Both section and key must match for that.
        const bool same = normalized(s) == normalized(section) && normalized(k) == normalized(key);
        if (!same && document.value(s, k, 4096) != before[i])
            std::abort();
        ++i;
    }
    return 0;
}
