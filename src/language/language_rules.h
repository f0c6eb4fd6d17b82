#pragma once

#include "ascii_text.h"
#include "line_reader.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace quorvane::language {

// The rules of the script language as the engine reads it. Names are given in lower case;
// command words are compared after lower-casing, every other name as written.

// Bit n set: the engine's handler accepts n operands.
using OperandCountMask = std::uint16_t;

// 0 for a count the mask cannot hold, which no command allows.
inline constexpr OperandCountMask countBit(int count)
{
    return count >= 0 && count < 16 ? static_cast<OperandCountMask>(1u << count) : 0;
}

// The operand counts the engine's own handler accepts, 0 for a command it does not have.
OperandCountMask engineOperandCounts(std::string_view lowerCommand);

void forEachEngineCommand(const std::function<void(std::string_view, OperandCountMask)> &visit);

// The operators of an expression: + - * / & | ^ and the shifts > <.
constexpr bool isOperatorChar(char c)
{
    switch (c) {
    case '+':
    case '-':
    case '*':
    case '/':
    case '&':
    case '|':
    case '^':
    case '>':
    case '<':
        return true;
    default:
        return false;
    }
}

// The character's last byte in code page 936 when that byte is the operator ^ (0x5E) or |
// (0x7C), else 0. The engine looks for operators in the bytes of the file, so such a character
// holds an operator to it: a name with 區 (85 5E) in it is an expression.
char operatorByteOf(char32_t c);

// The character that begins at byte `at` of UTF-8 text, and where it ends.
struct TextCharacter
{
    char32_t c = 0;
    std::size_t end = 0;
};
TextCharacter characterAt(std::string_view text, std::size_t at);

// The first character of text that holds an operator in its code page 936 bytes (see
// operatorByteOf), outside "..." strings; an empty span where none does.
Span operatorCharacter(std::string_view text);

// Whether the engine finds an operator in text: one of the operator characters, or a
// character whose bytes hold one.
bool holdsOperator(std::string_view text);

// The bytes a name is made of (a variable, a label, a register, the word at a caret): ASCII
// letters and digits, _ . @ $, and every byte of a non-ASCII character, as names may be
// Chinese. Read on UTF-8; a UTF-16 unit of 0x80 or above is as much part of a non-ASCII
// character.
constexpr bool isNameByte(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_'
        || u == '.' || u == '@' || u == '$' || u >= 0x80;
}

// Where the name that starts at begin ends; begin itself when none starts there. A flag's '!'
// leads its name ("!ZF"), and "st" takes the "(n)" of the FPU registers st(0) to st(7) in any
// case, so that ST(0) is read as one name too.
std::size_t nameEnd(std::string_view text, std::size_t begin);

// The name around a byte offset of a line, as the word at a caret: the name bytes before and
// after it, with a flag's '!' in front. An empty span at the offset where there is none.
Span nameAround(std::string_view line, std::size_t at);

bool isRegister(std::string_view name); // lower case only, as the engine reads them
std::span<const std::string_view> registerNames(); // lower case, as the engine reads them
std::span<const std::string_view> flagNames();
bool isRegisterInAnyCase(std::string_view name);
bool isFlag(std::string_view name); // !ZF and the others, any case
bool isReservedVariable(std::string_view name);
// Names the engine itself keeps, which a script never declares.
inline constexpr std::string_view reservedVariables[] = {"$RESULT",   "$RESULT_1", "$RESULT_2",
                                                         "$RESULT_3", "$RESULT_4", "$VERSION"};

// What kind of operand a command takes at a position (0-based).
enum class OperandRole {
    Value, // evaluated: numbers, registers, variables, [memory], arithmetic
    Label, // a label of the script, or a variable holding one
    Keyword, // an unquoted keyword such as CODEBASE
    Declared, // a variable name the command creates or declares
    Destination, // a MOV/POP target: register, variable (created), flag or [memory]
    Text, // evaluated like a value where text is taken too: strings, variables, [memory]...
    Literal, // one term taken as written, not computed: MSG's, the two-operand LOG's source
    Other, // raw operands, patterns and keywords the engine reads in its own way
};

// The role in a line of count operands; a negative count where it is not known (the
// two-operand LOG takes its source literally, the one-operand LOG computes it).
OperandRole operandRole(std::string_view lowerCommand, int position, int count = -1);

// GPI's keywords, which the engine compares in upper case.
std::span<const std::string_view> gpiKeywords();

// Commands that read a #byte string# as a search pattern and reject a malformed one.
bool rejectsBadPattern(std::string_view lowerCommand);

bool isIfCommand(std::string_view lowerCommand); // IFA ... IFNEQ, which start an IF block

// Whether text is a hex number as the engine writes constants (digits a-f in any case). A
// variable so named hides the constant (hex-like names).
bool isHexDigits(std::string_view text);

// The digits of a hex number written with a C prefix (0x1F) or an assembler suffix (1Fh),
// which the engine does not take; empty for any other term.
std::string_view hexLiteralDigits(std::string_view term);

// Why a character breaks a name read out of an operand; None for one that does not.
enum class NameBreak : std::uint8_t {
    None,
    Blank, // the engine splits an operand at blanks
    Control,
    Operator, // an expression is split at it
    Quote, // starts a string
    Comma, // splits the operands
    Bracket, // [ ] mark a memory operand
    Brace, // { } mark a name in EVAL and EXEC
    Hash, // # marks a byte string, and #inc, #log a directive
    Semicolon, // starts a comment
};

NameBreak nameBreak(char c);

// A name as it can stand as a jump target: nothing evaluated, quoted or built. A blank, an
// operator, a quote, a comma, a bracket, a brace or # breaks it.
bool isPlainName(std::string_view text);

// A jump target as the engine looks it up: the whole operand, so blanks and brackets belong to
// it ("not found", "short back", "lab[2]"). One that starts with [ may be a memory operand; an
// operator, a quote, a comma, a brace or # makes one that is evaluated or built.
bool isLiteralTarget(std::string_view text);

// Why a name of a label (or, with label false, a variable) cannot be used, in Chinese, for a
// character that breaks it or a closing colon; empty when none does. Rename's refusal.
std::string nameCharacterRefusal(std::string_view name, bool label);

// The segment registers es, cs, ss, ds, fs, gs, in lower case as the engine reads them: MOV
// and POP create a variable of such a name, and one that exists is read before the register.
bool isSegmentRegister(std::string_view name);

// A label or a line that starts with "if": while the engine skips an IF block, such a line
// opens a nested one. foldCase: "If", "IF" too.
bool startsWithIf(std::string_view text, bool foldCase);

} // namespace quorvane::language
