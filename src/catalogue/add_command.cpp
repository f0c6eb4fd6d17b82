/*
 * Files a new command in the catalogue: its name, syntax line and description go under one index,
 * and the stored highest index moves with them. The texts are checked and encoded first, so
 * unusable input never reaches the file. The index is then chosen inside the function passed to
 * updateProfile, from the document it is given. That function can only answer true or false, so it
 * leaves the reason for a refusal in a captured variable, which the final switch turns into the
 * result.
 */
#include "add_command.h"

#include "catalogue_file.h"
#include "platform/code_page.h"
#include "platform/profile_string.h"
#include "script/script_text.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>

namespace quorvane {
namespace {

// A key in any of the three sections makes the index taken, so a description left without a name
// is not written over either. Only keys matter here, so the values are read with a limit of 2.
bool holdsIndex(const ProfileDocument &document, int index)
{
    bool found = false;
    for (const auto section : {commandsSection, argsSection, infoSection}) {
        document.forEachKey(section, 2, [&](std::string_view key, CodePageBytes) {
            found = found || commandIndexOfKey(key) == index;
        });
    }
    return found;
}

// Gives -1 when no command is stored. The key -1 is accepted by commandIndexOfKey as well, but
// cannot raise the maximum.
int lastStoredIndex(const ProfileDocument &document)
{
    int last = -1;
    for (const auto section : {commandsSection, argsSection, infoSection}) {
        document.forEachKey(section, 2, [&](std::string_view key, CodePageBytes) {
            if (const auto index = commandIndexOfKey(key))
                last = std::max(last, *index);
        });
    }
    return last;
}

} // namespace

AddedCommand addCommand(const std::filesystem::path &catalogue, int entryCount,
                        std::string_view name, std::string_view syntax,
                        std::string_view description)
{
    AddedCommand added;
    if (isBlank(name) || isBlank(description)) {
        added.result = AddCommand::Incomplete;
        return added;
    }
    const auto nameBytes = encodeCodePage(name);
    const auto syntaxBytes = encodeCodePage(syntax);
    const auto descriptionBytes = encodeCodePage(description);
    if (!nameBytes || !syntaxBytes || !descriptionBytes) {
        added.result = AddCommand::Unrepresentable;
        return added;
    }

    std::optional<AddCommand> refusal;
    const auto written = updateProfile(catalogue, [&](ProfileDocument &document) {
        added.caughtUp.clear();
        int index = entryCount;
        // With entryCount 5 and keys stored up to 7, names gets 8 values, those of 5, 6 and 7 go
        // to caughtUp, and the new command gets index 8. Since index itself is stored, last is at
        // least index and the iterator range is valid.
        if (index < maxCommandCount && holdsIndex(document, index)) {
            const int last = lastStoredIndex(document);
            auto names = readIndexedValues(document, commandsSection, nameLimit,
                                           static_cast<std::size_t>(last + 1));
            added.caughtUp.assign(std::make_move_iterator(names.begin() + index),
                                  std::make_move_iterator(names.end()));
            index = last + 1;
        }
        // Tested after the catching up, because a last stored index of 32766 moves index to 32767,
        // one past the highest allowed.
        if (index >= maxCommandCount) {
            refusal = AddCommand::CatalogueFull;
            return false;
        }
        const std::string key = commandKey(index);
        added.index = index;
        if (!document.setValue(commandsSection, key, *nameBytes)
            || !document.setValue(argsSection, key, *syntaxBytes)
            || !document.setValue(infoSection, key, *descriptionBytes)
            // The index's digits are the same bytes in the code page.
            || !document.setValue(totalSection, highestIndexKey, CodePageBytes(key))) {
            refusal = AddCommand::LineBreak;
            return false;
        }
        return true;
    });
    switch (written) {
    case ProfileWrite::Written:
        added.result = AddCommand::Added;
        return added;
    case ProfileWrite::Refused:
        added.result = refusal.value_or(AddCommand::LineBreak);
        break;
    case ProfileWrite::Failed:
        added.result = AddCommand::WriteFailed;
        break;
    }
    // The update function may have filled these before the write was refused or failed, so they
    // are reset for callers.
    added.index = -1;
    added.caughtUp.clear();
    return added;
}

} // namespace quorvane
