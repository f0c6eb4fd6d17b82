/*
 * Loads an example script from the program folder, telling a missing file from one that gives no
 * text.
 */
#include "example_scripts.h"

#include "platform/file_exists.h"
#include "script_file.h"

namespace quorvane {

ExampleLoad loadExampleScript(const std::filesystem::path &programFolder,
                              const ExampleScript &example)
{
    // Through a u8string the name is taken as UTF-8, whatever the platform's narrow encoding is.
    const auto file = programFolder
        / std::filesystem::path(std::u8string(example.fileName.begin(), example.fileName.end()));
    if (!fileExists(file))
        return {ExampleLoad::Result::Missing, {}};
    if (auto text = readScriptFile(file))
        return {ExampleLoad::Result::Loaded, std::move(*text)};
    return {ExampleLoad::Result::Unreadable, {}};
}

} // namespace quorvane
