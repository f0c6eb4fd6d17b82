/*
 * Builds the command set by reading the catalogue file once and taking each section's values from
 * that one document. The lists all have the length given by the stored highest index, so one
 * position means the same command in each.
 */
#include "catalogue_commands.h"

#include "catalogue_file.h"
#include "platform/file_io.h"
#include "platform/profile_string.h"
#include "translation/translation.h"

namespace quorvane {

std::optional<language::CommandSet> loadCommandSet(const std::filesystem::path &catalogue,
                                                   bool withDescriptions)
{
    // Reading the bytes here tells a file that cannot be read, which gives nullopt, from one that
    // holds no commands.
    auto bytes = readFileBytes(catalogue);
    if (!bytes)
        return std::nullopt;
    const ProfileDocument document(std::move(*bytes));
    const std::size_t count = commandCountOf(document);
    auto names = readIndexedValues(document, commandsSection, nameLimit, count);
    auto syntaxes = readIndexedValues(document, argsSection, syntaxLimit, count);
    std::vector<std::string> descriptions;
    if (withDescriptions)
        descriptions = readIndexedValues(document, infoSection, infoLimit, count);
    std::vector<language::CatalogueCommand> commands;
    commands.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
        std::string description;
        // Must come before the push_back below, which moves the name and leaves names[index]
        // unspecified.
        if (withDescriptions)
            description = describedCommand(names[index], descriptions[index]);
        commands.push_back(
            {std::move(names[index]), std::move(syntaxes[index]), std::move(description)});
    }
    return language::CommandSet(commands);
}

} // namespace quorvane
