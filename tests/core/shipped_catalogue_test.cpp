/*
 * Checks the shipped command catalogue against a built-in table of engine commands, and checks the
 * reader of catalogue source text on small inputs. The tests read the file through the catalogue
 * functions and, where sizes and line ends matter, as raw bytes, so both views have to agree.
 * operandCounts turns a syntax line into the operand counts it permits, with readOperand taking
 * one operand at a time off the front, and a test of its own runs that parser on literal lines.
 * Entries are matched by position: an index in the file, in the list of names and in the table
 * must mean the same command.
 */
#include "catalogue/catalogue_file.h"
#include "catalogue_source.h"
#include "core_steps.h"
#include "platform/code_page.h"
#include "platform/file_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <regex>
#include <set>

namespace quorvane {
namespace {

const std::filesystem::path shippedCatalogue = cataloguePath(QUORVANE_PROGRAM_DIR);
// Changes together with the table below whenever a command is added or removed. The file stores
// the highest index and not the count, so 187 commands go with cmdtotal=186.
constexpr int shippedCommands = 187;

// One row of the table. Both members view string literals, which live as long as the program, so
// the rows can be constexpr.
struct EngineCommand
{
    std::string_view name;
    std::string_view aliasOf; // empty unless the engine runs the same handler as that command
};

// Every name the script engine accepts (its command table and the two load-time directives),
// in byte order.
constexpr EngineCommand engineCommands[] = {{"#INC", {}},        {"#LOG", {}},
                                            {"ADD", {}},         {"AI", {}},
                                            {"ALLOC", {}},       {"AN", {}},
                                            {"ANA", "AN"},       {"AND", {}},
                                            {"AO", {}},          {"ASK", {}},
                                            {"ASM", {}},         {"ASMTXT", {}},
                                            {"ATOI", {}},        {"BACKUP", {}},
                                            {"BC", {}},          {"BD", {}},
                                            {"BEGINSEARCH", {}}, {"BP", {}},
                                            {"BPCND", {}},       {"BPD", {}},
                                            {"BPGOTO", {}},      {"BPHWC", {}},
                                            {"BPHWCALL", {}},    {"BPHWS", {}},
                                            {"BPL", {}},         {"BPLCND", {}},
                                            {"BPMC", {}},        {"BPRM", {}},
                                            {"BPWM", {}},        {"BPX", {}},
                                            {"BUF", {}},         {"CALL", {}},
                                            {"CLOSE", {}},       {"CMP", {}},
                                            {"CMT", {}},         {"COB", {}},
                                            {"COE", {}},         {"CRET", {}},
                                            {"DBH", {}},         {"DBS", {}},
                                            {"DEC", {}},         {"DIV", {}},
                                            {"DM", {}},          {"DMA", {}},
                                            {"DPE", {}},         {"ELSE", {}},
                                            {"ENDE", {}},        {"ENDIF", {}},
                                            {"ENDSEARCH", {}},   {"EOB", {}},
                                            {"EOE", {}},         {"ERUN", {}},
                                            {"ESTEP", {}},       {"ESTI", {}},
                                            {"ESTO", "ERUN"},    {"EVAL", {}},
                                            {"EXEC", {}},        {"FILL", {}},
                                            {"FIND", {}},        {"FINDCALLS", {}},
                                            {"FINDCMD", {}},     {"FINDCMDS", "FINDCMD"},
                                            {"FINDMEM", {}},     {"FINDOP", {}},
                                            {"FINDOPREV", {}},   {"FREE", {}},
                                            {"GAPI", {}},        {"GBPM", {}},
                                            {"GBPR", {}},        {"GCI", {}},
                                            {"GCMT", {}},        {"GFO", {}},
                                            {"GLBL", {}},        {"GMA", {}},
                                            {"GMEMI", {}},       {"GMEXP", {}},
                                            {"GMI", {}},         {"GMIMP", {}},
                                            {"GN", {}},          {"GO", {}},
                                            {"GOPI", {}},        {"GOTO", "JMP"},
                                            {"GPA", {}},         {"GPI", {}},
                                            {"GPP", {}},         {"GREF", {}},
                                            {"GRO", {}},         {"GSL", {}},
                                            {"GSTR", {}},        {"GSTRW", {}},
                                            {"HANDLE", {}},      {"HISTORY", {}},
                                            {"IFA", {}},         {"IFAE", {}},
                                            {"IFB", {}},         {"IFBE", {}},
                                            {"IFE", "IFEQ"},     {"IFEQ", {}},
                                            {"IFG", "IFA"},      {"IFGE", "IFAE"},
                                            {"IFL", "IFB"},      {"IFLE", "IFBE"},
                                            {"IFNE", "IFNEQ"},   {"IFNEQ", {}},
                                            {"INC", {}},         {"INIR", {}},
                                            {"INIW", {}},        {"ITOA", {}},
                                            {"JA", {}},          {"JAE", {}},
                                            {"JB", {}},          {"JBE", {}},
                                            {"JE", {}},          {"JG", "JA"},
                                            {"JGE", "JAE"},      {"JL", "JB"},
                                            {"JLE", "JBE"},      {"JMP", {}},
                                            {"JNE", {}},         {"JNZ", "JNE"},
                                            {"JZ", "JE"},        {"KEY", {}},
                                            {"LBL", {}},         {"LC", {}},
                                            {"LCLR", {}},        {"LEN", {}},
                                            {"LM", {}},          {"LOADLIB", {}},
                                            {"LOG", {}},         {"LOGBUF", {}},
                                            {"MEMCPY", {}},      {"MOV", {}},
                                            {"MSG", {}},         {"MSGYN", {}},
                                            {"MUL", {}},         {"NAMES", {}},
                                            {"NEG", {}},         {"NOT", {}},
                                            {"OLLY", {}},        {"OPCODE", {}},
                                            {"OPENDUMP", {}},    {"OPENTRACE", {}},
                                            {"OR", {}},          {"PAUSE", {}},
                                            {"POP", {}},         {"POPA", {}},
                                            {"PREOP", {}},       {"PUSH", {}},
                                            {"PUSHA", {}},       {"RBP", {}},
                                            {"READSTR", {}},     {"REF", {}},
                                            {"REFRESH", {}},     {"REPL", {}},
                                            {"RESET", {}},       {"RET", {}},
                                            {"REV", {}},         {"ROL", {}},
                                            {"ROR", {}},         {"RTR", {}},
                                            {"RTU", {}},         {"RUN", {}},
                                            {"SBP", {}},         {"SCMP", {}},
                                            {"SCMPI", {}},       {"SETOPTION", {}},
                                            {"SHL", {}},         {"SHR", {}},
                                            {"STEP", "STO"},     {"STI", {}},
                                            {"STO", {}},         {"STR", {}},
                                            {"SUB", {}},         {"TC", {}},
                                            {"TEST", {}},        {"TI", {}},
                                            {"TICK", {}},        {"TICND", {}},
                                            {"TO", {}},          {"TOCND", {}},
                                            {"UBP", "BP"},       {"UNICODE", {}},
                                            {"VAR", {}},         {"WRT", {}},
                                            {"WRTA", {}},        {"XCHG", {}},
                                            {"XOR", {}}};

// Cuts one operand off the front of rest and returns it as a view into the same text. From "str [,
// base=16.]" it returns "str" and leaves " [, base=16.]". An empty result means that no operand
// starts here, and rest is then unchanged.
std::string_view readOperand(std::string_view &rest)
{
    std::size_t end = 0;
    // Plain range comparisons do not depend on the locale and are well defined for negative char
    // values. The bytes of a character such as "…" never match, so "EXEC … ENDE" yields no
    // operand.
    const auto isWordChar = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || c == '_';
    };
    // An operand is a name, so it cannot start with a digit, though digits may follow later in it.
    if (rest.empty() || (rest.front() >= '0' && rest.front() <= '9'))
        return {};
    while (end < rest.size() && isWordChar(rest[end]))
        ++end;
    if (end > 0 && end < rest.size() && rest[end] == '=') { // a default such as "base=16."
        // The search starts behind the '=' and stops at the first byte that is neither a hex digit
        // nor a dot. In "base=16.]" end is 4, the search begins at 5 and finds the bracket at 8,
        // so the operand is "base=16.". A default that runs to the end of the line gives npos,
        // hence the fallback to the size.
        const auto value = rest.find_first_not_of("0123456789ABCDEFabcdef.", end + 1);
        end = value == std::string_view::npos ? rest.size() : value;
    }
    // Taken before rest moves on. The result views the caller's text, not rest itself, so it stays
    // valid after remove_prefix.
    const auto operand = rest.substr(0, end);
    rest.remove_prefix(end);
    return operand;
}

// The operand counts a syntax line allows: the name, then operands separated by ", ", with
// nested optional tails, "BACKUP addr [, base [, size]]" or "TICK [var [, reftime]]".
// nullopt when the line does not follow that form.
std::optional<std::set<int>> operandCounts(std::string_view syntax, std::string_view name)
{
    // A bare name allows exactly zero operands, which is a different answer from nullopt for a
    // malformed line.
    if (syntax == name)
        return std::set<int> {0};
    // The character behind the name must be a space, otherwise "BACKUPS addr" would pass as a line
    // of BACKUP.
    if (!syntax.starts_with(name) || syntax.substr(name.size(), 1) != " ")
        return std::nullopt;
    std::string_view rest = syntax.substr(name.size() + 1);
    std::set<int> counts;
    // count is the number of operands read so far, open the number of brackets that still have to
    // be closed.
    int count = 0;
    int open = 0;
    // Each round reads one operand and the bracket that may open before it. For "BACKUP addr [,
    // base [, size]]" the brackets record the counts 1 and 2, and the insert after the loop adds
    // 3.
    for (bool first = true;; first = false) {
        // Before the first operand a tail opens with a bare bracket, later with "[, ", because the
        // comma belongs inside the brackets. The operands read up to here form a complete call
        // without the tail, so their count is recorded: "TICK [var" records 0.
        if (rest.starts_with(first ? "[" : "[, ")) {
            counts.insert(count);
            rest.remove_prefix(first ? 1 : 3);
            ++open;
        }
        // A separator or bracket has just promised an operand, so finding none makes the whole
        // line malformed.
        if (readOperand(rest).empty())
            return std::nullopt;
        ++count;
        // A plain comma adds an operand without recording a count, so "a [, b, c]" allows 1 or 3
        // operands but not 2. The ", [" exclusion matters: without it "addr, [, base]" would lose
        // its first comma and pass as "addr [, base]".
        if (rest.starts_with(", ") && !rest.starts_with(", ["))
            rest.remove_prefix(2);
        else if (rest.starts_with(" [, "))
            rest.remove_prefix(1);
        else
            break;
    }
    // Tails only nest, so all closing brackets stand together at the end. "addr [, base] [, size]"
    // closes its one open bracket here and leaves " [, size]" over, which the check for leftover
    // text refuses.
    for (; open > 0; --open) {
        if (!rest.starts_with("]"))
            return std::nullopt;
        rest.remove_prefix(1);
    }
    if (!rest.empty())
        return std::nullopt;
    // The count with every optional operand present. A line that gets this far therefore always
    // yields at least one count.
    counts.insert(count);
    return counts;
}

// Compares sizes on the stored bytes and text after decoding, entry by entry. The counts are
// asserted before the loop because names is indexed by the same number, and a short list would be
// read past its end.
TEST(ShippedCatalogue, EveryCommandIsCompleteAndFitsItsLimits)
{
    const int highest = test::storedHighestIndex(shippedCatalogue);
    ASSERT_EQ(highest, shippedCommands - 1);
    const auto names = readCommandNames(shippedCatalogue);
    ASSERT_EQ(names.size(), static_cast<std::size_t>(shippedCommands));
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << "byte order of the name";
    // is_sorted accepts equal neighbours, so uniqueness needs this check of its own.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size())
        << "names are unique";

    for (int index = 0; index <= highest; ++index) {
        const std::string key = commandKey(index);
        // One key addresses the name, the syntax line and the description, each in its own
        // section. A gap in any of them shows up as an empty value below.
        const auto nameBytes = test::storedBytes(shippedCatalogue, commandsSection, key, 4096);
        const auto syntaxBytes = test::storedBytes(shippedCatalogue, argsSection, key, 4096);
        const auto infoBytes = test::storedBytes(shippedCatalogue, infoSection, key, 4096);
        const auto name = decodeCodePage(nameBytes);
        const auto syntax = decodeCodePage(syntaxBytes);
        EXPECT_GT(nameBytes.size(), 0u) << key;
        EXPECT_GT(syntaxBytes.size(), 0u) << name;
        // The limits are exclusive: a line of exactly syntaxLimit bytes fails. They apply to the
        // stored bytes, not to the decoded text, whose length differs as soon as it holds Chinese
        // characters.
        EXPECT_LE(syntaxBytes.size(), syntaxLimit - 1) << name;
        EXPECT_GT(infoBytes.size(), 0u) << name;
        EXPECT_LE(infoBytes.size(), infoLimit - 1) << name;
        // Ties the raw read to readCommandNames, so a list that skipped or moved an entry is
        // caught here.
        EXPECT_EQ(name, names[static_cast<std::size_t>(index)]);
        // The space is part of the comparison, otherwise the entry of BPHWC would accept a syntax
        // line that belongs to BPHWCALL.
        EXPECT_TRUE(syntax == name || syntax.starts_with(name + " "))
            << "the syntax line starts with the command: " << name;
        // The searched bytes are U+FFFD, the replacement character, in UTF-8. Encoding the decoded
        // text has to give the stored bytes back, which also catches bytes that decode to a
        // character stored in another way.
        for (const auto *bytes : {&nameBytes, &syntaxBytes, &infoBytes}) {
            const auto text = decodeCodePage(*bytes);
            EXPECT_EQ(text.find("\xEF\xBF\xBD"), std::string::npos) << text;
            EXPECT_EQ(encodeCodePage(text), *bytes) << text;
        }
    }
}

// Pairs catalogue and table by index, then looks at the aliases in a second pass. That pass needs
// the data of every name collected first, since an alias may stand before its target: GOTO comes
// before JMP.
TEST(ShippedCatalogue, HoldsEveryEngineCommandWithAWellFormedEntry)
{
    // Both size checks are assertions because the loop uses one index for names and
    // engineCommands.
    ASSERT_EQ(std::size(engineCommands), static_cast<std::size_t>(shippedCommands));
    const auto names = readCommandNames(shippedCatalogue);
    ASSERT_EQ(names.size(), std::size(engineCommands));
    std::map<std::string, std::set<int>> counts;
    std::map<std::string, std::string> descriptions;
    // Accepts 0.92, or ODbgScript 1 with one or two further numeric parts, at the very end of the
    // description. The outer brackets are full-width characters and match literally, while the
    // ASCII parentheses group.
    const std::regex firstVersion("（(0\\.92|ODbgScript 1\\.[0-9]+(\\.[0-9]+)?) 起）$");
    for (std::size_t index = 0; index < names.size(); ++index) {
        const auto &name = names[index];
        EXPECT_EQ(name, engineCommands[index].name);
        const auto entry = readSyntaxAndDescription(shippedCatalogue, static_cast<int>(index));
        const auto allowed = operandCounts(entry.syntax, name);
        EXPECT_TRUE(allowed) << "syntax line not of the form NAME op, op [, op [, op]]: "
                             << entry.syntax;
        // A malformed line has already failed above. The empty set lets the loop go on, so one run
        // reports every bad entry.
        counts[name] = allowed.value_or(std::set<int> {});
        EXPECT_TRUE(std::regex_search(entry.description, firstVersion))
            << "the description ends with the first version: " << name;
        descriptions[name] = entry.description;
    }
    // An alias runs the same handler, so it takes the same operands and says whose it is.
    for (const auto &command : engineCommands) {
        if (command.aliasOf.empty())
            continue;
        const std::string name(command.name);
        const std::string target(command.aliasOf);
        // operator[] gives a target that the catalogue lacks an empty set. A well-formed alias
        // line has at least one count, so such a target fails the comparison.
        EXPECT_EQ(counts[name], counts[target]) << name << " and " << target;
        // The expected opening reads "same as" the target. The spaces around the name keep a
        // longer command that merely begins with it from matching.
        EXPECT_TRUE(descriptions[name].starts_with("与 " + target + " 相同")) << name;
    }
}

// Tests the parser itself, so that a failure in the catalogue test points at the catalogue. The
// refused rows each break one rule: a bracket left open, a tail without its comma, a comma before
// the tail, tails side by side, another command's name, and text that is no operand.
TEST(ShippedCatalogue, SyntaxFormRecognisesOptionalTails)
{
    const struct
    {
        std::string_view name;
        std::string_view syntax;
        std::optional<std::set<int>> counts;
    } cases[] = {
        {"RUN", "RUN", std::set<int> {0}},
        {"FILL", "FILL addr, len, value", std::set<int> {3}},
        {"ATOI", "ATOI str [, base=16.]", std::set<int> {1, 2}},
        {"BACKUP", "BACKUP addr [, base [, size]]", std::set<int> {1, 2, 3}},
        {"TICK", "TICK [var [, reftime]]", std::set<int> {0, 1, 2}},
        {"BACKUP", "BACKUP addr [, base [, size]", std::nullopt},
        {"BACKUP", "BACKUP addr [base]", std::nullopt},
        {"BACKUP", "BACKUP addr, [, base]", std::nullopt},
        {"BACKUP", "BACKUP addr [, base] [, size]", std::nullopt},
        {"BACKUP", "BACKUPS addr", std::nullopt},
        {"EXEC", "EXEC … ENDE", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(operandCounts(c.syntax, c.name), c.counts) << c.syntax;
}

// Feeds the reader sources on both sides of each limit, and sources that break the order or the
// form of a line. Names are expected in byte order, where a name precedes the longer one it
// begins, as BPHWC does BPHWCALL.
TEST(CatalogueSource, RefusesALineTheProgramWouldNotShowWholeOrInPlace)
{
    std::string han; // 49 characters of two bytes each in code page 936
    // The loop makes 98 bytes in code page 936. One ASCII letter more gives 99, the longest syntax
    // accepted, and one more Chinese character gives 100. In UTF-8 the same 49 characters take 147
    // bytes, so counting there would refuse the accepted row.
    for (int i = 0; i < 49; ++i)
        han += "字";
    std::string longInfo; // 511 such characters
    // These make 1022 bytes in code page 936, so "d" behind them reaches the limit of 1023 and
    // "dd" goes one over.
    for (int i = 0; i < 511; ++i)
        longInfo += "字";
    const struct
    {
        const char *what;
        std::string source;
        std::string error; // empty: accepted
    } cases[] = {
        {"syntax of 99 bytes", "A\t" + std::string(99, 's') + "\td\n", ""},
        {"syntax of 100 bytes", "A\t" + std::string(100, 's') + "\td\n", "line 1: syntax over 99"},
        {"syntax counted in code page 936", "A\t" + han + "s\td\n", ""},
        {"syntax of 50 Chinese characters", "A\t" + han + "字\td\n", "syntax over 99"},
        {"description of 1023 bytes", "A\ts\t" + longInfo + "d\n", ""},
        {"description of 1024 bytes", "A\ts\t" + longInfo + "dd\n", "description over 1023"},
        {"directives first, then byte order", "# note\n#INC\ts\td\nBPHWC\ts\td\nBPHWCALL\ts\td\n",
         ""},
        {"name out of byte order", "BPHWS\ts\td\nBPHWC\ts\td\n",
         "line 2: the name is out of byte order"},
        {"name repeats", "MOV\ts\td\r\nMOV\ts\td\r\n", "line 2: the name repeats"},
        {"name repeats later", "A\ts\td\nB\ts\td\n\nA\ts\td\n", "line 4: the name repeats"},
        {"missing field", "A\ts\td\nB\ts\n", "line 2: not three fields"},
        {"no name", "\ts\td\n", "no name"},
        {"not in code page 936", "A\ts\t\xF0\x9F\x98\x80\n", "code page 936"},
    };
    for (const auto &c : cases) {
        const CatalogueSource source = readCatalogueSource(c.source);
        if (c.error.empty()) {
            EXPECT_EQ(source.error, "") << c.what;
            EXPECT_FALSE(source.commands.empty()) << c.what;
        } else {
            EXPECT_NE(source.error.find(c.error), std::string::npos)
                << c.what << ": " << source.error;
            // A refused source yields no commands at all, not even those read before the bad line.
            EXPECT_TRUE(source.commands.empty()) << c.what;
        }
    }
}

// Looks at the raw bytes, because reading values by key would not show how lines end or whether
// spaces surround the equals sign.
TEST(ShippedCatalogue, IsWrittenAsTheWindowsFunctionsWriteIt)
{
    const auto bytes = readFileBytes(shippedCatalogue);
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(
        bytes->starts_with("[total]\r\ncmdtotal=186\r\n[commands]\r\n0=#INC\r\n1=#LOG\r\n"));
    EXPECT_TRUE(bytes->ends_with("\r\n"));
    std::size_t lines = 0;
    // Checks the pairing from both sides: each line feed needs a carriage return before it, and
    // each carriage return a line feed behind it, so neither may stand alone.
    for (std::size_t pos = 0; pos < bytes->size(); ++pos) {
        if ((*bytes)[pos] == '\n') {
            // Keeps pos - 1 from wrapping around when the first byte is a line feed.
            ASSERT_GT(pos, 0u);
            EXPECT_EQ((*bytes)[pos - 1], '\r') << "line " << lines;
            ++lines;
        }
        if ((*bytes)[pos] == '\r') {
            EXPECT_EQ((*bytes)[pos + 1], '\n');
        }
    }
    // Four section headers, three lines for each command and the cmdtotal line: 4 + 3 * 187 + 1 =
    // 566. A blank or stray line changes the sum.
    EXPECT_EQ(lines, 4u + 3u * static_cast<std::size_t>(shippedCommands) + 1u);
    // Searches the whole file, so no syntax line or description may contain an equals sign with
    // spaces around it either.
    EXPECT_EQ(bytes->find(" = "), std::string::npos);
}

} // namespace
} // namespace quorvane
