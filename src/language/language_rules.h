#pragma once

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
    Other, // text, literal or raw operands the engine reads in its own way
};

OperandRole operandRole(std::string_view lowerCommand, int position);

// Commands that read a #byte string# as a search pattern and reject a malformed one.
bool rejectsBadPattern(std::string_view lowerCommand);

bool isIfCommand(std::string_view lowerCommand); // IFA ... IFNEQ, which start an IF block

// Whether text is a hex number as the engine writes constants (digits a-f in any case).
bool isHexDigits(std::string_view text);

} // namespace quorvane::language
