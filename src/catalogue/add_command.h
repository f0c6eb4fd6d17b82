#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

enum class AddCommand {
    Added,
    Incomplete, // name or description blank
    CatalogueFull, // every 16-bit command index is taken
    Unrepresentable, // a character that code page 936 cannot hold
    LineBreak, // a line break in a value, which the catalogue cannot hold
    WriteFailed, // the catalogue file could not be read or written; it is as it was
};

struct AddedCommand
{
    AddCommand result = AddCommand::WriteFailed;
    int index = -1; // where the command was filed
    // When the index the list gave was already taken (another copy of the program added a
    // command, or cmdtotal is lower than the commands stored): the names stored from the
    // list's end up to the last stored command, which the list appends before the new one,
    // so that list position and command index stay equal.
    std::vector<std::string> caughtUp;
};

// Files a command under the next free index, entryCount, together with the highest index
// that covers it, in one update of the catalogue file that reads the file as it is then.
// A stored command is never written over. Values go in as typed.
AddedCommand addCommand(const std::filesystem::path &catalogue, int entryCount,
                        std::string_view name, std::string_view syntax,
                        std::string_view description);

} // namespace quorvane
