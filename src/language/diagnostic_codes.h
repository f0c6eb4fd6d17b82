#pragma once

#include "diagnostic.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quorvane::language {

// What a finding of a kind says about the line in its ordinary case.
enum class CodeKind : std::uint8_t {
    EngineFails, // the engine fails on it, at load or when it is reached
    NotAsMeant, // the engine runs it, but not as its writer evidently meant
    Style, // it runs as meant; the text is only misleading or in vain
};

// One kind of finding. The name is stable: scripts silence it by name, pipelines filter on it,
// and every front end shows the same one.
struct DiagnosticCode
{
    std::string_view name; // kebab-case, such as "unknown-command"
    Severity severity; // the level of findings of this kind in its ordinary case
    CodeKind kind;
    std::string_view summary; // one line, in the chosen language
    std::string_view explanation; // a paragraph or two, in the chosen language
    std::string_view wrong; // a script line that draws the finding
    std::string_view right; // the same line written as the engine wants it
    // Where the level depends on the case, which case has which, in the chosen language; else
    // empty.
    std::string_view levelNote = {};
};

// In name order, with the texts in the language chosen when they are asked for.
std::span<const DiagnosticCode> diagnosticCodes();
const DiagnosticCode *findDiagnosticCode(std::string_view name);

// The name as one word for tools that want an identifier: "bad-byte-string" → "BadByteString".
std::string upperCamelName(std::string_view name);

} // namespace quorvane::language
