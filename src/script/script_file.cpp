#include "script_file.h"

#include "platform/code_page.h"
#include "platform/file_io.h"
#include "script_text.h"

namespace quorvane {
namespace {

constexpr std::string_view utf8Mark = "\xEF\xBB\xBF"; // also U+FEFF written in UTF-8

} // namespace

std::string decodeScript(const CodePageBytes &bytes)
{
    const std::string_view all = bytes.bytes();
    if (!all.starts_with(utf8Mark))
        return decodeCodePage(bytes);
    return std::string(utf8Mark)
        + decodeCodePage(CodePageBytes(std::string(all.substr(utf8Mark.size()))));
}

std::optional<std::string> readScriptFile(const std::filesystem::path &file)
{
    auto bytes = readFileBytes(file);
    if (!bytes || bytes->empty())
        return std::nullopt;
    return decodeScript(CodePageBytes(std::move(*bytes)));
}

std::optional<std::filesystem::path> scriptIncludePath(const std::filesystem::path &scriptFolder,
                                                       std::string_view name)
{
    if (name.empty() || name.find_first_of("\\:") != std::string_view::npos || name.front() == '/'
        || !encodeCodePage(name))
        return std::nullopt;
    return scriptFolder / std::filesystem::path(std::u8string(name.begin(), name.end()));
}

language::IncludeFile readScriptInclude(const std::filesystem::path &scriptFolder,
                                        std::string_view name)
{
    language::IncludeFile file;
    const auto path = scriptIncludePath(scriptFolder, name);
    if (!path)
        return file;
    std::error_code error;
    const auto type = std::filesystem::status(*path, error).type();
    if (type == std::filesystem::file_type::not_found) {
        file.status = language::IncludeStatus::Missing;
        return file;
    }
    // A device or a pipe named by a script could block the reader for ever.
    if (type != std::filesystem::file_type::regular)
        return file;
    auto bytes = readFileBytes(*path);
    if (!bytes)
        return file;
    file.status = language::IncludeStatus::Read;
    file.text = decodeScript(CodePageBytes(std::move(*bytes)));
    return file;
}

ScriptBytes encodeScript(std::string_view script)
{
    // The mark that decodeScript kept goes back as the bytes it came from; the code page
    // has no code of its own for U+FEFF.
    const bool marked = script.starts_with(utf8Mark);
    const std::string_view body = marked ? script.substr(utf8Mark.size()) : script;
    auto encoded = encodeCodePageReporting(body);
    if (!encoded.bytes) {
        const std::size_t at = encoded.refusedAt + (marked ? utf8Mark.size() : 0);
        return {std::nullopt, encoded.refused, lineNumberAt(script, at)};
    }
    CodePageBytes bytes(std::string(marked ? utf8Mark : ""));
    bytes += *encoded.bytes;
    // A line break is the same bytes in the code page.
    bytes += CodePageBytes(std::string(lineBreak));
    return {std::move(bytes)};
}

ScriptSave writeScriptFile(const std::filesystem::path &file, const CodePageBytes &bytes)
{
    return replaceFileContent(file, bytes.bytes()) ? ScriptSave::Saved : ScriptSave::Failed;
}

} // namespace quorvane
