#pragma once

#include <filesystem>
#include <string_view>

namespace quorvane {

enum class AddCommand {
    Added,
    Incomplete, // name or description blank
    CatalogueFull, // every 16-bit command index is taken
    Unrepresentable, // a character that code page 936 cannot hold
    WriteFailed, // the catalogue file could not be written; it is as it was
};

// Files a command under the next free index, entryCount, together with the highest index
// that covers it, in one atomic update of the catalogue file. Values go in as typed.
AddCommand addCommand(const std::filesystem::path &catalogue, int entryCount, std::string_view name,
                      std::string_view syntax, std::string_view description);

} // namespace quorvane
