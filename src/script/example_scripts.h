#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace quorvane {

struct ExampleScript
{
    std::string_view entryName; // objectName of its menu entry
    std::string_view caption;
    std::string_view fileName; // in the program folder
};

inline constexpr std::array<ExampleScript, 3> exampleScripts {{
    {"ASPack", "ASPack 2.12 - Tiberande", "ASPack 2.12 - Tiberande.lst"},
    {"upx1", "UPX 0.89.6 - 1.02 1.05 - 1.24 - Fennick & Orbelin（一）", "upx（一）.lst"},
    {"upx2", "UPX 0.89.6 - 1.02 1.05 - 1.24 - Fennick & Orbelin（二）", "upx（二）.lst"},
}};

struct ExampleLoad
{
    enum class Result {
        Loaded, // text holds the script
        Missing, // no file there: reported, and the editor is emptied
        Unreadable, // there but empty or unreadable: the editor keeps its text
    };
    Result result = Result::Missing;
    std::string text;
};

ExampleLoad loadExampleScript(const std::filesystem::path &programFolder,
                              const ExampleScript &example);

} // namespace quorvane
