#include "script_file.h"

#include "platform/code_page.h"
#include "platform/file_io.h"
#include "script_text.h"

namespace quorvane {

std::optional<std::string> readScriptFile(const std::filesystem::path &file)
{
    const auto bytes = readFileBytes(file);
    if (!bytes || bytes->empty())
        return std::nullopt;
    return decodeCodePage(*bytes);
}

bool isStorableScript(std::string_view script)
{
    return encodeCodePage(script).has_value();
}

ScriptSave saveScriptFile(const std::filesystem::path &file, std::string_view script)
{
    auto bytes = encodeCodePage(script);
    if (!bytes)
        return ScriptSave::Unrepresentable;
    bytes->append(lineBreak);
    return writeFileAtomically(file, *bytes) ? ScriptSave::Saved : ScriptSave::Failed;
}

} // namespace quorvane
