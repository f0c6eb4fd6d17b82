#pragma once

#include "language/include_file.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// The #inc files of one script as its analysis asks for them: looked for in the script's
// folder (with no folder their text stays unknown), each one's text taken from the overlay
// where it has one (the documents an editor has open) and else from the disk; what was looked
// for and what was read are kept for the caller.
class ScriptIncludes
{
public:
    // The text of a file as the overlay has it; nullopt where it has none.
    using Overlay = std::function<std::optional<std::string>(const std::filesystem::path &)>;

    explicit ScriptIncludes(std::optional<std::filesystem::path> folder, Overlay overlay = {});

    // For analyseScript. It refers to this object, which has to outlive it.
    language::IncludeResolver resolver();

    struct Read
    {
        std::filesystem::path path;
        std::string text; // UTF-8, decoded as a script is
    };
    // The files read, by the name the #inc gives.
    const std::map<std::string, Read, std::less<>> &read() const { return m_read; }
    // Every path looked for, read or not, in the order asked.
    const std::vector<std::filesystem::path> &lookedFor() const { return m_lookedFor; }

    // The texts read, by the name the #inc gives, taken out of this object.
    std::map<std::string, std::string, std::less<>> takeTexts();

private:
    language::IncludeFile resolve(std::string_view name);

    std::optional<std::filesystem::path> m_folder;
    Overlay m_overlay;
    std::map<std::string, Read, std::less<>> m_read;
    std::vector<std::filesystem::path> m_lookedFor;
};

} // namespace quorvane
