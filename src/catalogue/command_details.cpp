/*
 * Puts together the details text of one catalogue entry, reading syntax and description by
 * position and letting the chosen language's description stand in before the parts are joined.
 */
#include "command_details.h"

#include "catalogue_file.h"
#include "script/script_text.h"
#include "translation/translation.h"

namespace quorvane {

std::string composeDetails(std::string_view name, std::string_view syntax,
                           std::string_view description)
{
    std::string text = translated("函数名:");
    text.append(name).append(lineBreak);
    // A blank syntax loses its label too, which leaves two empty lines between name and
    // description.
    if (!isBlank(syntax))
        text.append(lineBreak).append(translated("语法:")).append(syntax);
    text.append(lineBreak).append(lineBreak).append(translated("说明:")).append(description);
    return text;
}

std::string commandDetails(const std::filesystem::path &catalogue, int position,
                           std::string_view name)
{
    const auto [syntax, description] = readSyntaxAndDescription(catalogue, position);
    return composeDetails(name, syntax, describedCommand(name, description));
}

} // namespace quorvane
