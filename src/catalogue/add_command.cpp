#include "add_command.h"

#include "catalogue_file.h"
#include "script/script_text.h"

#include <string>

namespace quorvane {

AddCommand addCommand(const std::filesystem::path &catalogue, int entryCount, std::string_view name,
                      std::string_view syntax, std::string_view description)
{
    if (isBlank(name) || isBlank(description))
        return AddCommand::Incomplete;
    if (entryCount >= maxCommandCount)
        return AddCommand::CatalogueFull;
    const std::string key = std::to_string(entryCount);
    const auto written = writeCatalogue(catalogue,
                                        {{commandsSection, key, std::string(name)},
                                         {argsSection, key, std::string(syntax)},
                                         {infoSection, key, std::string(description)},
                                         {totalSection, std::string(highestIndexKey), key}});
    switch (written) {
    case CatalogueWrite::Written:
        return AddCommand::Added;
    case CatalogueWrite::Unrepresentable:
        return AddCommand::Unrepresentable;
    case CatalogueWrite::Failed:
        break;
    }
    return AddCommand::WriteFailed;
}

} // namespace quorvane
