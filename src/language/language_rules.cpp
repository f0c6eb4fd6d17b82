/*
 * Answers questions about the script language from constant tables: which operand counts a command
 * accepts, what role an operand plays, which names are registers or flags, and why a name cannot
 * be used. The operand tables are merged once into a map of roles, which operandRole then reads;
 * the plain lists are searched directly. The name checks share nameBreak for single bytes and
 * operatorCharacter for characters whose code page 936 bytes hold an operator. Command words are
 * compared exactly, so callers lower-case them first.
 */
#include "language_rules.h"

#include "translation/translation.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <unordered_map>

namespace quorvane::language {
namespace {

// One row of the command table. Rows must stay sorted by name in byte order, because
// engineOperandCounts finds them by binary search; a row out of place could make its own or other
// commands look unknown.
struct EngineCommand
{
    std::string_view name;
    // Bit n stands for n operands, so 0x1 means none at all. For example, mov has 0xc, bits 2 and
    // 3, and takes two or three operands; ifa has 0xd and takes none, two or three.
    OperandCountMask counts;
};

// The engine's command table, in byte order, with the counts its handlers accept.
constexpr EngineCommand engineCommands[] = {
    {"add", 0x4},      {"ai", 0x1},        {"alloc", 0x2},       {"an", 0x2},
    {"ana", 0x2},      {"and", 0x4},       {"ao", 0x1},          {"ask", 0x2},
    {"asm", 0xc},      {"asmtxt", 0x4},    {"atoi", 0x6},        {"backup", 0xe},
    {"bc", 0x3},       {"bd", 0x3},        {"beginsearch", 0x3}, {"bp", 0x2},
    {"bpcnd", 0x4},    {"bpd", 0x2},       {"bpgoto", 0x4},      {"bphwc", 0x3},
    {"bphwcall", 0x1}, {"bphws", 0x6},     {"bpl", 0x4},         {"bplcnd", 0x8},
    {"bpmc", 0x1},     {"bprm", 0x4},      {"bpwm", 0x4},        {"bpx", 0x6},
    {"buf", 0x2},      {"call", 0x2},      {"close", 0x2},       {"cmp", 0xc},
    {"cmt", 0x4},      {"cob", 0x1},       {"coe", 0x1},         {"cret", 0x1},
    {"dbh", 0x1},      {"dbs", 0x1},       {"dec", 0x2},         {"div", 0x4},
    {"dm", 0x8},       {"dma", 0x8},       {"dpe", 0x4},         {"else", 0x1},
    {"ende", 0x1},     {"endif", 0x1},     {"endsearch", 0x1},   {"eob", 0x3},
    {"eoe", 0x3},      {"erun", 0x1},      {"estep", 0x1},       {"esti", 0x1},
    {"esto", 0x1},     {"eval", 0x2},      {"exec", 0x1},        {"fill", 0x8},
    {"find", 0xc},     {"findcalls", 0x6}, {"findcmd", 0x4},     {"findcmds", 0x4},
    {"findmem", 0x6},  {"findop", 0xc},    {"findoprev", 0x4},   {"free", 0x6},
    {"gapi", 0x2},     {"gbpm", 0x1},      {"gbpr", 0x3},        {"gci", 0x4},
    {"gcmt", 0x2},     {"gfo", 0x2},       {"glbl", 0x2},        {"gma", 0x4},
    {"gmemi", 0x4},    {"gmexp", 0xc},     {"gmi", 0x4},         {"gmimp", 0xc},
    {"gn", 0x2},       {"go", 0x2},        {"gopi", 0x8},        {"goto", 0x2},
    {"gpa", 0xc},      {"gpi", 0x2},       {"gpp", 0xc},         {"gref", 0x3},
    {"gro", 0x2},      {"gsl", 0x3},       {"gstr", 0x6},        {"gstrw", 0x6},
    {"handle", 0x8},   {"history", 0x2},   {"ifa", 0xd},         {"ifae", 0xd},
    {"ifb", 0xd},      {"ifbe", 0xd},      {"ife", 0xd},         {"ifeq", 0xd},
    {"ifg", 0xd},      {"ifge", 0xd},      {"ifl", 0xd},         {"ifle", 0xd},
    {"ifne", 0xd},     {"ifneq", 0xd},     {"inc", 0x2},         {"inir", 0x4},
    {"iniw", 0x4},     {"itoa", 0x6},      {"ja", 0x2},          {"jae", 0x2},
    {"jb", 0x2},       {"jbe", 0x2},       {"je", 0x2},          {"jg", 0x2},
    {"jge", 0x2},      {"jl", 0x2},        {"jle", 0x2},         {"jmp", 0x2},
    {"jne", 0x2},      {"jnz", 0x2},       {"jz", 0x2},          {"key", 0xe},
    {"lbl", 0x4},      {"lc", 0x1},        {"lclr", 0x1},        {"len", 0x2},
    {"lm", 0x8},       {"loadlib", 0x2},   {"log", 0x6},         {"logbuf", 0xe},
    {"memcpy", 0x8},   {"mov", 0xc},       {"msg", 0x2},         {"msgyn", 0x2},
    {"mul", 0x4},      {"names", 0x2},     {"neg", 0x2},         {"not", 0x2},
    {"olly", 0x2},     {"opcode", 0x2},    {"opendump", 0xe},    {"opentrace", 0x1},
    {"or", 0x4},       {"pause", 0x1},     {"pop", 0x2},         {"popa", 0x1},
    {"preop", 0x3},    {"push", 0x2},      {"pusha", 0x1},       {"rbp", 0x3},
    {"readstr", 0x4},  {"ref", 0x6},       {"refresh", 0x1},     {"repl", 0x10},
    {"reset", 0x1},    {"ret", 0x1},       {"rev", 0x2},         {"rol", 0x4},
    {"ror", 0x4},      {"rtr", 0x1},       {"rtu", 0x1},         {"run", 0x1},
    {"sbp", 0x1},      {"scmp", 0xc},      {"scmpi", 0xc},       {"setoption", 0x1},
    {"shl", 0x4},      {"shr", 0x4},       {"step", 0x1},        {"sti", 0x1},
    {"sto", 0x1},      {"str", 0x2},       {"sub", 0x4},         {"tc", 0x1},
    {"test", 0x4},     {"ti", 0x1},        {"tick", 0x7},        {"ticnd", 0x2},
    {"to", 0x1},       {"tocnd", 0x2},     {"ubp", 0x2},         {"unicode", 0x2},
    {"var", 0x2},      {"wrt", 0x4},       {"wrta", 0xc},        {"xchg", 0x4},
    {"xor", 0x4},
};

// The segment registers last: segmentRegisters is the end of this list.
constexpr std::string_view registers[] = {
    "eax",   "ebx",   "ecx", "edx", "esi",   "edi",   "ebp",   "esp",   "eip",   "ax",
    "bx",    "cx",    "dx",  "bp",  "si",    "di",    "al",    "ah",    "bl",    "bh",
    "cl",    "ch",    "dl",  "dh",  "st(0)", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)",
    "st(6)", "st(7)", "es",  "cs",  "ss",    "ds",    "fs",    "gs",
};
// The count must match the segment registers at the tail of the list: a register appended after gs
// would push es out of this view.
constexpr std::span<const std::string_view> segmentRegisters = std::span(registers).last(6);

// The leading '!' is part of the name, so "zf" without it is not a flag.
constexpr std::string_view flags[] = {"!cf", "!pf", "!af", "!zf", "!sf", "!df", "!of"};

// Their first operand gets the role Label in roleTable, replacing the default Text.
constexpr std::string_view labelCommands[] = {
    "call", "eob", "eoe", "goto", "ja",  "jae", "jb",  "jbe", "je",
    "jg",   "jge", "jl",  "jle",  "jmp", "jne", "jnz", "jz",
};

// Both spellings of equality and inequality are listed, since the lookup knows no aliases: ife and
// ifeq, ifne and ifneq.
constexpr std::string_view ifCommands[] = {
    "ifa", "ifae", "ifb", "ifbe", "ife", "ifeq", "ifg", "ifge", "ifl", "ifle", "ifne", "ifneq",
};

// Names one operand of one command. The position counts from 0 and indexes Roles::at without a
// check, so it must stay below Roles::listed.
struct CommandOperand
{
    std::string_view command;
    int position;
};

// The engine puts quotes around these keywords itself.
constexpr CommandOperand keywordOperands[] = {
    {"close", 0}, {"gci", 1}, {"gma", 1},  {"gmemi", 1}, {"gmexp", 1}, {"gmi", 1}, {"gmimp", 1},
    {"gopi", 2},  {"gpi", 0}, {"olly", 0}, {"rbp", 0},   {"ref", 1},   {"gsl", 0},
};

// Operands the engine evaluates as numbers through its common path (registers, variables,
// memory, arithmetic). Everything not listed is read in a command's own way and left alone.
struct ValueOperands
{
    std::string_view command;
    std::uint8_t positions; // bit n: operand n is a value
};

// Positions are read from the lowest bit: mov has 0b110, so operands 1 and 2 are values, while
// operand 0 is set to Destination separately. Only the lowest Roles::listed bits are looked at.
constexpr ValueOperands valueOperands[] = {
    {"add", 0b11},   {"alloc", 0b1},   {"an", 0b1},     {"and", 0b11},   {"bc", 0b1},
    {"bd", 0b1},     {"bp", 0b1},      {"bphwc", 0b1},  {"bphws", 0b1},  {"bprm", 0b11},
    {"bpwm", 0b11},  {"cmp", 0b111},   {"cmt", 0b1},    {"dec", 0b1},    {"div", 0b11},
    {"fill", 0b111}, {"free", 0b11},   {"gmemi", 0b1},  {"gmi", 0b1},    {"gn", 0b1},
    {"go", 0b1},     {"inc", 0b1},     {"itoa", 0b1},   {"lbl", 0b1},    {"mov", 0b110},
    {"mul", 0b11},   {"neg", 0b1},     {"not", 0b1},    {"opcode", 0b1}, {"or", 0b11},
    {"preop", 0b1},  {"push", 0b1},    {"rev", 0b1},    {"shl", 0b11},   {"shr", 0b11},
    {"sub", 0b11},   {"test", 0b11},   {"ubp", 0b1},    {"xchg", 0b11},  {"xor", 0b11},
    {"ifa", 0b111},  {"ifae", 0b111},  {"ifb", 0b111},  {"ifbe", 0b111}, {"ife", 0b111},
    {"ifeq", 0b111}, {"ifg", 0b111},   {"ifge", 0b111}, {"ifl", 0b111},  {"ifle", 0b111},
    {"ifne", 0b111}, {"ifneq", 0b111},
};

// Kept in upper case, unlike the command and register names, because the engine compares them that
// way.
constexpr std::string_view gpiKeywordNames[] = {
    "HPROCESS",    "PROCESSID",   "HMAINTHREAD", "MAINTHREADID", "MAINBASE",
    "PROCESSNAME", "EXEFILENAME", "CURRENTDIR",  "SYSTEMDIR",
};

// A command listed here also belongs in ownWayCommands, or its pattern operand would get the
// default role Text.
constexpr std::string_view patternCommands[] = {"find", "findop", "findoprev", "repl"};

// Commands that read their operands in their own way rather than through the evaluator: raw,
// as patterns, names or keywords, or where an operand it cannot read only finds nothing.
constexpr std::string_view ownWayCommands[] = {
    "asmtxt",  "bpd",    "bpx",       "buf",  "find", "findcalls", "findcmd", "findcmds",
    "findmem", "findop", "findoprev", "gapi", "gci",  "gcmt",      "gfo",     "glbl",
    "gopi",    "gsl",    "olly",      "repl", "rol",  "ror",       "str",
};

// Operands taken literally, as one term: no arithmetic ("find eip+10, #90#" fails).
constexpr CommandOperand literalOperands[] = {
    {"asmtxt", 0}, {"find", 0}, {"findcmd", 0}, {"findcmds", 0}, {"findop", 0},
    {"gapi", 0},   {"gci", 0},  {"gopi", 0},    {"msg", 0},
};

// The characters whose code page 936 bytes end in 0x5E ^ and in 0x7C |, one for each lead
// byte 0x81...0xFE, sorted. Taken from the code page's table; a core test checks them against
// the conversion the program reads files with.
constexpr std::array<char16_t, 126> caretTrailCharacters = {
    0x255A, 0x4E5B, 0x4FD5, 0x50DE, 0x5215, 0x5340, 0x54F5, 0x5635, 0x5741, 0x5863, 0x596E, 0x5A88,
    0x5B86, 0x5CD6, 0x5DC0, 0x5EED, 0x6040, 0x616F, 0x6286, 0x63EF, 0x64FD, 0x6622, 0x6738, 0x688C,
    0x6990, 0x6A7F, 0x6B57, 0x6C95, 0x6DFE, 0x6F17, 0x7006, 0x7107, 0x71F8, 0x7311, 0x7398, 0x741F,
    0x74A3, 0x751E, 0x75CE, 0x766A, 0x76FA, 0x778A, 0x7820, 0x78B8, 0x792E, 0x79B4, 0x7A45, 0x7AC8,
    0x7B64, 0x7BF0, 0x7C62, 0x7CEC, 0x7D55, 0x7DB9, 0x7E19, 0x7E7C, 0x7F84, 0x801D, 0x80C7, 0x8172,
    0x81F9, 0x82A7, 0x837F, 0x841F, 0x84A6, 0x8528, 0x85A7, 0x861C, 0x869F, 0x8746, 0x87D0, 0x8848,
    0x88D7, 0x8958, 0x89C0, 0x8A3C, 0x8AA2, 0x8B02, 0x8B64, 0x8C5D, 0x8CCC, 0x8D79, 0x8E0D, 0x8E9B,
    0x8F03, 0x8F63, 0x904E, 0x90F6, 0x918A, 0x9204, 0x9264, 0x92C7, 0x9328, 0x938A, 0x93ED, 0x944E,
    0x958A, 0x9607, 0x96B5, 0x9746, 0x97C3, 0x982D, 0x98BA, 0x9928, 0x99B8, 0x9A18, 0x9AAC, 0x9B2A,
    0x9B9A, 0x9BFA, 0x9C5A, 0x9D01, 0x9D61, 0x9DC1, 0x9E2E, 0x9ED5, 0x9F58, 0xE4E4, 0xE544, 0xE5A4,
    0xE604, 0xE664, 0xE6C4, 0xE724, 0xE7E5, 0xE823,
};
// Must stay sorted like the table above, since operatorByteOf searches both with binary_search.
constexpr std::array<char16_t, 126> barTrailCharacters = {
    0x2585, 0x4E85, 0x5008, 0x5104, 0x5255, 0x538A, 0x5521, 0x565F, 0x577E, 0x588A, 0x59A1, 0x5AA9,
    0x5BCD, 0x5CFE, 0x5DEA, 0x5F22, 0x6077, 0x6192, 0x62BE, 0x6422, 0x651F, 0x6650, 0x6771, 0x68B6,
    0x69BA, 0x6AA4, 0x6B80, 0x6CD1, 0x6E31, 0x6F40, 0x7028, 0x7132, 0x7218, 0x7346, 0x73C5, 0x744B,
    0x74C5, 0x7556, 0x7604, 0x7698, 0x7727, 0x77B8, 0x7858, 0x78E1, 0x7959, 0x79E5, 0x7A66, 0x7AF1,
    0x7B8C, 0x7C17, 0x7C85, 0x7D0E, 0x7D74, 0x7DD7, 0x7E37, 0x7E9C, 0x7FAD, 0x8055, 0x8107, 0x81A2,
    0x823C, 0x82F5, 0x83AC, 0x8447, 0x84D4, 0x8553, 0x85CE, 0x863E, 0x86D7, 0x8772, 0x87F6, 0x8878,
    0x8906, 0x8979, 0x89F8, 0x8A5C, 0x8AC0, 0x8B21, 0x8B84, 0x8C84, 0x8CEA, 0x8D9E, 0x8E3B, 0x8EC0,
    0x8F21, 0x8FC0, 0x907C, 0x911A, 0x91B8, 0x9222, 0x9283, 0x92E6, 0x9347, 0x93A9, 0x940B, 0x946D,
    0x95A8, 0x9653, 0x96E6, 0x976F, 0x97E1, 0x984B, 0x98E2, 0x9947, 0x99D6, 0x9A36, 0x9ADA, 0x9B58,
    0x9BB8, 0x9C18, 0x9C78, 0x9D1F, 0x9D7F, 0x9DDF, 0x9E7C, 0x9F03, 0x9F76, 0xE502, 0xE562, 0xE5C2,
    0xE622, 0xE682, 0xE6E2, 0xE742, 0xE841, 0xFE5F,
};
// A linear search with exact, case-sensitive comparison, which suits the short unsorted lists. It
// takes plain arrays and spans alike.
template<typename Range> bool contains(const Range &range, std::string_view name)
{
    return std::find(std::begin(range), std::end(range), name) != std::end(range);
}

} // namespace

// Scans forward from begin and returns an offset into text, not a length. For "!ZF,1" from 0 it
// returns 3, as the comma is no name byte.
std::size_t nameEnd(std::string_view text, std::size_t begin)
{
    std::size_t end = begin;
    if (end < text.size() && text[end] == '!')
        ++end;
    while (end < text.size() && isNameByte(text[end]))
        ++end;
    // The parenthesis is no name byte, so the loop stops right after "st" and the suffix is
    // checked by hand. The name must be exactly two bytes long: "st(0)" ends at 5, but "st(8)"
    // ends at 2 and "est(0)" at 3. The size test keeps the reads of all three suffix bytes inside
    // the text.
    if (end - begin == 2 && (text[begin] == 's' || text[begin] == 'S')
        && (text[begin + 1] == 't' || text[begin + 1] == 'T') && end + 2 < text.size()
        && text[end] == '(' && text[end + 1] >= '0' && text[end + 1] <= '7' && text[end + 2] == ')')
        end += 3;
    return end;
}

// Walks back to the start of the name, then lets nameEnd find the end from there, so that both
// agree on what a name is. In "mov eax, !ZF" offset 11 leads back to 10, then to the '!' at 9, and
// gives 9 to 12.
Span nameAround(std::string_view line, std::size_t at)
{
    // An offset past the end counts as the end of the line, so a caret behind the last word still
    // finds it.
    at = std::min(at, line.size());
    std::size_t begin = at;
    while (begin > 0 && isNameByte(line[begin - 1]))
        --begin;
    if (begin > 0 && line[begin - 1] == '!')
        --begin;
    return {begin, std::max(at, nameEnd(line, begin))};
}

// Returns 0 for ASCII, so '^' and '|' themselves are not reported here; isOperatorChar covers
// those.
char operatorByteOf(char32_t c)
{
    // The tables hold 16-bit units, so larger code points must be turned away before the cast.
    // Otherwise 0x14E5B would be cut to 0x4E5B and be found in the caret table by mistake.
    if (c < 0x80 || c > 0xFFFF)
        return 0;
    const auto in = [c](const auto &table) {
        return std::binary_search(table.begin(), table.end(), static_cast<char16_t>(c));
    };
    return in(caretTrailCharacters) ? '^' : in(barTrailCharacters) ? '|' : 0;
}

// The offset must lie inside the text and at the start of a character. An ill-formed sequence
// comes back as U+FFFD, and the end still moves forward, so a loop over the text always finishes.
TextCharacter characterAt(std::string_view text, std::size_t at)
{
    const auto *s = reinterpret_cast<const std::uint8_t *>(text.data());
    auto i = static_cast<std::int32_t>(at);
    UChar32 c = 0;
    U8_NEXT(s, i, static_cast<std::int32_t>(text.size()), c);
    return {c < 0 ? 0xFFFD : static_cast<char32_t>(c), static_cast<std::size_t>(i)};
}

// Skips ASCII bytes without decoding and tracks quotes on the way; an unclosed quote hides the
// rest of the text. For "a區" it returns 1 to 4, the three UTF-8 bytes of the character. With no
// match the empty span stands at the end of the text.
Span operatorCharacter(std::string_view text)
{
    bool inString = false;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (byte == '"')
                inString = !inString;
            ++i;
            continue;
        }
        const TextCharacter character = characterAt(text, i);
        if (!inString && operatorByteOf(character.c))
            return {i, character.end};
        i = character.end;
    }
    return {text.size(), text.size()};
}

// One pass settles the ASCII operators and notes whether there are non-ASCII bytes at all. Only
// then is the text decoded, so plain ASCII costs a single loop.
bool holdsOperator(std::string_view text)
{
    bool wide = false;
    for (const char c : text) {
        if (isOperatorChar(c))
            return true;
        wide = wide || static_cast<unsigned char>(c) >= 0x80;
    }
    return wide && !operatorCharacter(text).empty();
}

OperandCountMask engineOperandCounts(std::string_view lowerCommand)
{
    // lower_bound gives the first name not less than the wanted one, which may be a different
    // command, hence the equality test below. An upper-case "MOV" lands on another row and gives
    // 0.
    const auto found = std::lower_bound(
        std::begin(engineCommands), std::end(engineCommands), lowerCommand,
        [](const EngineCommand &command, std::string_view name) { return command.name < name; });
    return found != std::end(engineCommands) && found->name == lowerCommand ? found->counts : 0;
}

// Visits in the table's byte order, during the call, so the callback may safely capture locals by
// reference.
void forEachEngineCommand(const std::function<void(std::string_view, OperandCountMask)> &visit)
{
    for (const auto &command : engineCommands)
        visit(command.name, command.counts);
}

bool isRegister(std::string_view name)
{
    return contains(registers, name);
}

// The views point at static data and stay valid for the whole run; the segment registers come
// last.
std::span<const std::string_view> registerNames()
{
    return registers;
}

std::span<const std::string_view> gpiKeywords()
{
    return gpiKeywordNames;
}

std::span<const std::string_view> flagNames()
{
    return flags;
}

// Accepts "EAX" as well as "eax", where isRegister takes only the latter.
bool isRegisterInAnyCase(std::string_view name)
{
    return std::any_of(std::begin(registers), std::end(registers),
                       [&](std::string_view reg) { return equalIgnoringCase(name, reg); });
}

bool isFlag(std::string_view name)
{
    return std::any_of(std::begin(flags), std::end(flags),
                       [&](std::string_view flag) { return equalIgnoringCase(name, flag); });
}

// The case must match as written: "$RESULT" is reserved, "$result" is not.
bool isReservedVariable(std::string_view name)
{
    return contains(reservedVariables, name);
}

namespace {

// The roles of one command's operands. Four positions are enough for the command table, where the
// highest count is repl's four; later positions fall back to rest.
struct Roles
{
    static constexpr int listed = 4;
    OperandRole at[listed] = {OperandRole::Other, OperandRole::Other, OperandRole::Other,
                              OperandRole::Other};
    // Used for positions from 4 on, so a line with too many operands still gets an answer.
    OperandRole rest = OperandRole::Other;
};

// Built once from the tables above, so a lookup is one hash per operand. An engine command's
// operands go through its evaluator unless listed otherwise.
const std::unordered_map<std::string_view, Roles> &roleTable()
{
    // A function-local static is built on first use, and the language makes that safe across
    // threads. The keys are views of string literals, so they cannot dangle. The steps below run
    // from general to special, each overwriting what came before, so their order matters.
    static const auto table = [] {
        std::unordered_map<std::string_view, Roles> roles;
        for (const auto &command : engineCommands) {
            // The entry is created before the check, so a command that reads operands in its own
            // way is still in the map, with the role Other throughout.
            Roles &r = roles[command.name];
            if (contains(ownWayCommands, command.name))
                continue;
            for (auto &role : r.at)
                role = OperandRole::Text;
            r.rest = OperandRole::Text;
        }
        // Replaces Text only at the marked positions: itoa has bit 0 set, so its operand 0 becomes
        // Value and operand 1 stays Text.
        for (const auto &entry : valueOperands) {
            Roles &r = roles[entry.command];
            for (int i = 0; i < Roles::listed; ++i) {
                if ((entry.positions >> i) & 1)
                    r.at[i] = OperandRole::Value;
            }
        }
        // Changes single positions, also for commands left at Other above: gmi ends with Value
        // then Keyword, while gci gets Keyword at 1 with its neighbours untouched.
        for (const auto &keyword : keywordOperands)
            roles[keyword.command].at[keyword.position] = OperandRole::Keyword;
        // For find this makes operand 0 Literal and leaves the pattern after it as Other.
        for (const auto &literal : literalOperands)
            roles[literal.command].at[literal.position] = OperandRole::Literal;
        // The value table leaves out mov's operand 0, which is written rather than read. With
        // this, mov reads Destination, Value, Value.
        roles["mov"].at[0] = OperandRole::Destination;
        roles["pop"].at[0] = OperandRole::Destination;
        roles["tick"].at[0] = OperandRole::Declared;
        roles["tick"].at[1] = OperandRole::Value;
        // Replaces the whole entry rather than single positions, so that rest becomes Declared
        // too.
        Roles declared;
        for (auto &role : declared.at)
            role = OperandRole::Declared;
        declared.rest = OperandRole::Declared;
        roles["var"] = declared;
        roles["bpgoto"].at[0] = OperandRole::Value;
        roles["bpgoto"].at[1] = OperandRole::Label;
        // BPHWS reads its mode in its own way.
        roles["bphws"].at[1] = OperandRole::Other;
        for (const auto name : labelCommands)
            roles[name].at[0] = OperandRole::Label;
        return roles;
    }();
    return table;
}

} // namespace

// An unknown command or a negative position gives Other. The count matters for log alone: operand
// 0 is Literal with two operands, and Text with one or with the default of -1.
OperandRole operandRole(std::string_view lowerCommand, int position, int count)
{
    const auto &table = roleTable();
    const auto found = table.find(lowerCommand);
    if (found == table.end() || position < 0)
        return OperandRole::Other;
    // The two-operand LOG writes its source as given, with the prefix.
    if (count == 2 && position == 0 && lowerCommand == "log")
        return OperandRole::Literal;
    return position < Roles::listed ? found->second.at[position] : found->second.rest;
}

bool rejectsBadPattern(std::string_view lowerCommand)
{
    return contains(patternCommands, lowerCommand);
}

bool isIfCommand(std::string_view lowerCommand)
{
    return contains(ifCommands, lowerCommand);
}

// Empty text is not a number. Words made of the letters a to f pass too, so "add" is hex digits
// here.
bool isHexDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        // The cast is needed because isxdigit is undefined for negative values, which bytes of
        // non-ASCII characters have where char is signed.
        return std::isxdigit(static_cast<unsigned char>(c)) != 0;
    });
}

// Returns a view into term: "0x1F" and "1Fh" both give "1F". A bare "0x" gives nothing, and
// neither does "0x1Fh", since the prefix form fails on the h and the suffix form on the x.
std::string_view hexLiteralDigits(std::string_view term)
{
    const bool prefixed = term.size() > 2 && term[0] == '0' && (term[1] == 'x' || term[1] == 'X')
        && isHexDigits(term.substr(2));
    if (prefixed)
        return term.substr(2);
    // The suffix form must start with a decimal digit, so a word such as "bah" is left as a name
    // and not taken for the number ba.
    const bool suffixed = term.size() > 1 && std::isdigit(static_cast<unsigned char>(term[0]))
        && (term.back() == 'h' || term.back() == 'H')
        && isHexDigits(term.substr(0, term.size() - 1));
    return suffixed ? term.substr(0, term.size() - 1) : std::string_view();
}

// Classifies a single byte. Bytes of non-ASCII characters give None, so an operator hidden in a
// wide character has to be looked for with operatorCharacter.
NameBreak nameBreak(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    // Tested before the control range, because a tab is below 0x20 and would otherwise count as
    // Control.
    if (c == ' ' || c == '\t')
        return NameBreak::Blank;
    if (byte < 0x20 || byte == 0x7F)
        return NameBreak::Control;
    if (isOperatorChar(c))
        return NameBreak::Operator;
    switch (c) {
    case '"':
        return NameBreak::Quote;
    case ',':
        return NameBreak::Comma;
    case '[':
    case ']':
        return NameBreak::Bracket;
    case '{':
    case '}':
        return NameBreak::Brace;
    case '#':
        return NameBreak::Hash;
    case ';':
        return NameBreak::Semicolon;
    default:
        return NameBreak::None;
    }
}

// Control characters and semicolons do not break a jump target here, though nameCharacterRefusal
// turns them down for a new name. Empty text is no name.
bool isPlainName(std::string_view text)
{
    return !text.empty() && std::none_of(text.begin(), text.end(), [](char c) {
        const NameBreak breaks = nameBreak(c);
        return breaks != NameBreak::None && breaks != NameBreak::Control
            && breaks != NameBreak::Semicolon;
    });
}

// Looser than isPlainName: blanks are allowed, and brackets too unless one opens the text. So
// "lab[2]" passes, while "[lab]" and "a+b" do not.
bool isLiteralTarget(std::string_view text)
{
    return !text.empty() && text.front() != '['
        && std::all_of(text.begin(), text.end(), [](char c) {
               const NameBreak breaks = nameBreak(c);
               return breaks == NameBreak::None || breaks == NameBreak::Control
                   || breaks == NameBreak::Semicolon || breaks == NameBreak::Blank
                   || breaks == NameBreak::Bracket;
           });
}

// Reports the first obstacle found, in three stages: single bytes from left to right, then wide
// characters holding an operator, then a closing colon. The label flag changes just the wording
// for operators, not what is refused. An empty name gives no refusal.
std::string nameCharacterRefusal(std::string_view name, bool label)
{
    for (const char c : name) {
        // A one-byte view is enough for the messages: bytes of 0x80 and above are classed as None,
        // so no half of a character is ever shown.
        const std::string character = quoted(std::string_view(&c, 1));
        switch (nameBreak(c)) {
        case NameBreak::None:
            continue;
        case NameBreak::Blank:
            return translated("名字不能含空格或制表符：引擎读操作数时在空白处把它断开");
        case NameBreak::Control:
            return translated("名字不能含控制字符");
        case NameBreak::Operator:
            return label
                ? translated(
                    "名字不能含运算符{0}：引擎对跳转的操作数求值，这样的标签不能作为跳转目标",
                    {character})
                : translated("名字不能含运算符{0}：引擎在运算符处拆开表达式，读不到这个变量",
                             {character});
        case NameBreak::Quote:
            return translated("名字不能含双引号：引号标出字符串");
        case NameBreak::Comma:
            return translated("名字不能含逗号：引擎在逗号处拆分操作数");
        case NameBreak::Bracket:
            return translated("名字不能含{0}：方括号标出内存操作数", {character});
        case NameBreak::Brace:
            return translated("名字不能含{0}：EVAL 与 EXEC 中的 {名字} 由花括号标出", {character});
        case NameBreak::Hash:
            return translated("名字不能含“#”：# 标出字节串，行中的 #inc 与 #log 还会被当作指令");
        case NameBreak::Semicolon:
            return translated("名字不能含“;”：分号开始注释");
        }
    }
    // operatorCharacter skips quoted parts, but a name with a quote has already been refused
    // above, so here the whole name is searched.
    if (const Span at = operatorCharacter(name); !at.empty()) {
        const std::string_view character = name.substr(at.begin, at.size());
        // Cannot be 0, as operatorCharacter stopped at this character because operatorByteOf found
        // a byte for it.
        const char byte = operatorByteOf(characterAt(name, at.begin).c);
        const std::string operatorText = quoted(std::string_view(&byte, 1));
        return label
            ? translated("名字不能含{0}：它在代码页 936 中的第二个字节是运算符{1}，引擎对跳转"
                         "的操作数求值，这样的标签不能作为跳转目标",
                         {quoted(character), operatorText})
            : translated("名字不能含{0}：它在代码页 936 中的第二个字节是运算符{1}，引擎在运算"
                         "符处拆开表达式，读不到这个变量",
                         {quoted(character), operatorText});
    }
    // Only a colon at the very end matters; "a:b" passes.
    if (!name.empty() && name.back() == ':')
        return translated("名字不能以冒号结尾：以冒号结尾的行是标签定义");
    return {};
}

bool isSegmentRegister(std::string_view name)
{
    return contains(segmentRegisters, name);
}

// Tests the prefix alone, not a whole word, so "iffy" counts as well as "ifeq".
bool startsWithIf(std::string_view text, bool foldCase)
{
    return foldCase ? startsIgnoringCase(text, "if") : text.starts_with("if");
}

} // namespace quorvane::language
