#include "script_file.h"

#include "platform/code_page.h"
#include "platform/file_io.h"
#include "script_text.h"

namespace quorvane {

std::optional<std::string> readScriptFile(const std::filesystem::path &file)
{
    auto bytes = readFileBytes(file);
    if (!bytes || bytes->empty())
        return std::nullopt;
    return decodeCodePage(CodePageBytes(std::move(*bytes)));
}

ScriptBytes encodeScript(std::string_view script)
{
    auto encoded = encodeCodePageReporting(script);
    if (!encoded.bytes)
        return {std::nullopt, encoded.refused, lineNumberAt(script, encoded.refusedAt)};
    // A line break is the same bytes in the code page.
    *encoded.bytes += CodePageBytes(std::string(lineBreak));
    return {std::move(encoded.bytes)};
}

ScriptSave writeScriptFile(const std::filesystem::path &file, const CodePageBytes &bytes)
{
    return replaceFileContent(file, bytes.bytes()) ? ScriptSave::Saved : ScriptSave::Failed;
}

} // namespace quorvane
