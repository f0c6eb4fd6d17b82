// Writes what the browser module cannot compute itself, as C++ tables: code page 936 read
// through the program's own converter (ICU's windows-936 with its placeholders), and the
// shipped catalogue read through the program's own catalogue reader.
//   make_web_tables <Chinese.lst> <code page tables.inc> <catalogue.inc>
// Fails when the converter does something the table codec could not repeat.
#include "catalogue/catalogue_commands.h"
#include "platform/code_page.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace {

using namespace quorvane;

// The range spans 126 values, the number of rows in the pair table.
bool isLead(unsigned byte)
{
    return byte >= 0x81 && byte <= 0xFE;
}

// From 0x40 to 0xFE there are 191 values. 0x7F is no trail byte but keeps its column in the pair
// table, where it stays 0.
bool isTrail(unsigned byte)
{
    return byte >= 0x40 && byte <= 0xFE && byte != 0x7F;
}

std::u16string decoded(std::string_view bytes)
{
    return decodeWithOffsets(bytes, TextEncoding::CodePage936).text;
}

// Returns false so that a check can report and leave in one statement.
bool fail(const char *what, unsigned value)
{
    std::fprintf(stderr, "make_web_tables: %s (0x%X)\n", what, value);
    return false;
}

void writeNumbers(std::ostream &out, const char *declaration, const std::u16string &values)
{
    out << declaration << " = {";
    // The cast makes each unit print as a number; a new line starts after every 16.
    for (std::size_t i = 0; i < values.size(); ++i)
        out << (i % 16 == 0 ? "\n    " : " ") << static_cast<unsigned>(values[i]) << ',';
    out << "\n};\n";
}

// Every byte as an octal escape: no following character can extend it.
std::string literal(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        // Room for the backslash, three digits and the closing null: 'A' becomes \101. The
        // unsigned cast below keeps bytes from 0x80 up from turning negative.
        char escape[5];
        std::snprintf(escape, sizeof escape, "\\%03o", static_cast<unsigned char>(c));
        out += escape;
    }
    return out + '"';
}

// Checks each assumption that the table codec builds in while it fills three tables, and writes
// them only after every check has passed.
bool writeCodePage(std::ostream &out)
{
    std::u16string single(256, 0);
    for (unsigned byte = 0; byte < 256; ++byte) {
        const std::u16string text = decoded(std::string(1, static_cast<char>(byte)));
        if (text.size() != 1)
            return fail("a single byte decodes to more than one unit", byte);
        // A lone lead byte must give 0x2800 plus itself, 0x81 giving 0x2881, and ASCII must give
        // itself. For 0x80 and 0xFF any single unit is accepted and recorded.
        if (isLead(byte) ? text[0] != 0x2800 + byte : byte < 0x80 && text[0] != byte)
            return fail("a single byte decodes unexpectedly", byte);
        // Entries of lead bytes stay 0; the decoder handles those bytes before it reads this
        // table.
        if (!isLead(byte))
            single[byte] = text[0];
    }
    std::u16string pairs(126 * 191, 0);
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned second = 0; second < 256; ++second) {
            const std::string bytes {static_cast<char>(lead), static_cast<char>(second)};
            const std::u16string text = decoded(bytes);
            if (!isTrail(second)) {
                // The lead byte stands alone and the second byte is read afresh.
                if (text != std::u16string {static_cast<char16_t>(0x2800 + lead), single[second]})
                    return fail("a lead byte before a non-trail byte decodes unexpectedly",
                                lead << 8 | second);
                continue;
            }
            // The table has one char16_t for each pair, so a surrogate or a longer result could
            // not be stored.
            if (text.size() != 1 || (text[0] >= 0xD800 && text[0] <= 0xDFFF))
                return fail("a pair does not decode to one unit", lead << 8 | second);
            // The encoder turns a placeholder into one byte, so a pair that gave one would not
            // survive a round trip.
            if (text[0] >= firstBytePlaceholder && text[0] <= lastBytePlaceholder)
                return fail("a pair decodes to a placeholder", lead << 8 | second);
            // Rows follow the lead byte and columns the second: 0x8140 lands at 0, 0x8240 at 191
            // and 0xFEFE at 24065, the last entry.
            pairs[(lead - 0x81) * 191 + (second - 0x40)] = text[0];
        }
    }
    // 0 means that a unit has no code. The loop can leave out unit 0 because the codec encodes
    // units below 0x80 without this table.
    std::u16string encoded(0x10000, 0);
    for (unsigned unit = 1; unit < 0x10000; ++unit) {
        // A surrogate is no character by itself, and the codec computes placeholders instead of
        // looking them up.
        if ((unit >= 0xD800 && unit <= 0xDFFF)
            || (unit >= firstBytePlaceholder && unit <= lastBytePlaceholder))
            continue;
        const auto bytes =
            encodeUtf16(std::u16string(1, static_cast<char16_t>(unit)), TextEncoding::CodePage936);
        if (!bytes)
            continue;
        if (bytes->empty() || bytes->size() > 2
            || (unit < 0x80 && *bytes != std::string(1, static_cast<char>(unit))))
            return fail("a unit encodes unexpectedly", unit);
        const auto first = static_cast<unsigned char>((*bytes)[0]);
        // The size of the value tells the length: up to 0xFF it is one byte, above that two with
        // the lead byte high, so 0xB0 0xA1 is stored as 0xB0A1.
        encoded[unit] = static_cast<char16_t>(
            bytes->size() == 1 ? first : first << 8 | static_cast<unsigned char>((*bytes)[1]));
    }
    writeNumbers(out, "constexpr char16_t singleByteUnits[256]", single);
    writeNumbers(out, "constexpr char16_t pairUnits[126 * 191]", pairs);
    writeNumbers(out, "constexpr std::uint16_t unitCodes[0x10000]", encoded);
    return true;
}

bool writeCatalogue(std::ostream &out, const char *path)
{
    const auto commands = loadCommandSet(path, true);
    if (!commands) {
        std::fprintf(stderr, "make_web_tables: cannot read %s\n", path);
        return false;
    }
    out << "constexpr CatalogueEntry catalogueEntries[] = {\n";
    // The order of the three strings must match the fields of CatalogueEntry, which the table
    // initialises by position.
    for (const auto &command : commands->catalogue())
        out << "    {" << literal(command.name) << ", " << literal(command.syntax) << ", "
            << literal(command.description) << "},\n";
    out << "};\n";
    return true;
}

bool writeFile(const char *path, const std::string &text)
{
    std::ofstream file(path, std::ios::binary);
    file << "// Written by make_web_tables.\n" << text;
    // Flushing first brings out write errors still hidden in the buffer; a file that did not open
    // fails here too.
    return static_cast<bool>(file.flush());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: make_web_tables <Chinese.lst> <code page.inc> <catalogue.inc>\n");
        return 2;
    }
    // Both tables are built in memory, so a failed check or an unreadable catalogue leaves the
    // output files untouched.
    std::ostringstream codePage;
    std::ostringstream catalogue;
    if (!writeCodePage(codePage) || !writeCatalogue(catalogue, argv[1]))
        return 1;
    return writeFile(argv[2], codePage.str()) && writeFile(argv[3], catalogue.str()) ? 0 : 1;
}
