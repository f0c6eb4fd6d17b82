/*
 * Supplies benchmarks with a script of a chosen length, made by cycling through ten line shapes,
 * and with a command set that is loaded on first use and then shared.
 */
#include "bench_scripts.h"

#include "catalogue/catalogue_commands.h"
#include "catalogue/catalogue_file.h"

namespace quorvane::bench {

std::string realisticScript(int lines)
{
    static const char *const pattern[] = {
        "var x%",
        "label%:",
        "  mov x%, [esp+4]        // \xE5\x8F\x96\xE5\x80\xBC",
        "  cmp x%, 0FF",
        "  je label%",
        "  find eip, #6A00E8??#",
        "  log \"x = \" + x%",
        "  ; \xE6\xB3\xA8\xE9\x87\x8A",
        "  gmi eip, CODEBASE",
        "  bphws x%, \"x\"",
    };
    std::string script;
    for (int i = 0; i < lines; ++i) {
        std::string line = pattern[i % 10];
        const auto at = line.find('%');
        if (at != std::string::npos)
            line.replace(at, 1, std::to_string(i / 10));
        script += line + "\r\n";
    }
    return script;
}

const language::CommandSet &shippedCommands()
{
    // If the load yields nothing, an empty set is kept, and later calls do not try again.
    static const language::CommandSet commands =
        loadCommandSet(cataloguePath(QUORVANE_PROGRAM_DIR)).value_or(language::CommandSet());
    return commands;
}

} // namespace quorvane::bench
