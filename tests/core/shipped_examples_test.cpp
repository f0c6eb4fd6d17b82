/*
 * Checks the example scripts delivered with the program by reading them, without running any.
 * statementsOf flattens a script into labels and commands, and the test walks that list in text
 * order, comparing each statement with its neighbours, with the labels collected beforehand and
 * with the breakpoints still set. The catalogue descriptions supply both the list of known
 * commands and the version each one needs.
 */
#include "catalogue/catalogue_file.h"
#include "script/example_scripts.h"
#include "script/script_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <sstream>

namespace quorvane {
namespace {

const std::filesystem::path programFolder = QUORVANE_PROGRAM_DIR;

// One label or one command line. A label keeps the spelling of the script, without its colon, and
// has no operands.
struct Statement
{
    std::string command; // upper case
    std::string operands;
    bool label = false;
};

// Text of nothing but blanks gives an empty string. Past that check a last non-blank character
// surely exists, so the length cannot wrap.
std::string trimmed(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A comment is dropped only if its slashes open the line in the first column. The examples
// therefore have to keep comments on lines of their own, unindented.
std::vector<Statement> statementsOf(const std::string &script)
{
    std::vector<Statement> statements;
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        // getline splits at the line feed and leaves the carriage return, which trimmed does not
        // remove. Left in place, it would hide the colon that marks a label.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        line = trimmed(line.starts_with("//") ? std::string() : line);
        if (line.empty())
            continue;
        if (line.back() == ':') {
            statements.push_back({line.substr(0, line.size() - 1), {}, true});
            continue;
        }
        const auto space = line.find(' ');
        // Without a space find returns npos, and substr then takes the whole line, as for a lone
        // RET.
        std::string command = line.substr(0, space);
        // The lambda takes unsigned char because toupper is undefined for negative values other
        // than EOF.
        std::transform(command.begin(), command.end(), command.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        statements.push_back(
            {command, space == std::string::npos ? "" : trimmed(line.substr(space)), false});
    }
    return statements;
}

// The examples must run on the classic plugin, end every path with RET, test every search
// and remove every breakpoint they set.
TEST(ShippedExamples, AreSoundClassicScripts)
{
    const auto catalogue = cataloguePath(programFolder);
    const auto names = readCommandNames(catalogue);
    std::map<std::string, std::string> descriptions;
    for (std::size_t i = 0; i < names.size(); ++i)
        descriptions[names[i]] =
            readSyntaxAndDescription(catalogue, static_cast<int>(i)).description;

    // Commands whose operand must be a label of the same script. A further jump command used in an
    // example needs its name here to have its target checked.
    const std::set<std::string> jumps = {"JMP", "JE",  "JNE", "JA", "JAE",
                                         "JB",  "JBE", "EOB", "EOE"};
    for (const auto &example : exampleScripts) {
        SCOPED_TRACE(example.fileName);
        const auto loaded = loadExampleScript(programFolder, example);
        ASSERT_EQ(loaded.result, ExampleLoad::Result::Loaded);
        EXPECT_EQ(loaded.text.find("\xEF\xBF\xBD"), std::string::npos);
        EXPECT_NE(loaded.text.find("//"), std::string::npos) << "commented";

        const auto statements = statementsOf(loaded.text);
        // Collected in a pass of their own, since a jump may name a label further down.
        std::set<std::string> labels;
        for (const auto &s : statements) {
            if (s.label) {
                EXPECT_TRUE(labels.insert(s.command).second) << "label twice: " << s.command;
            }
        }
        ASSERT_FALSE(statements.empty());
        EXPECT_EQ(statements.back().command, "RET");

        std::multiset<std::string> breakpoints;
        for (std::size_t i = 0; i < statements.size(); ++i) {
            const auto &s = statements[i];
            if (s.label) {
                // The line below looks at the previous statement, so a script cannot open with a
                // label. Code above a label must leave by RET or JMP, which means a label is
                // reached only by a jump.
                ASSERT_GT(i, 0u);
                const auto &before = statements[i - 1].command;
                EXPECT_TRUE(before == "RET" || before == "JMP") << "falls into " << s.command;
                continue;
            }
            // Asked with count, because operator[] would add the unknown name to the map and hide
            // it from later statements.
            ASSERT_TRUE(descriptions.count(s.command)) << "unknown command " << s.command;
            const auto &info = descriptions[s.command];
            EXPECT_TRUE(info.find("0.92 起") != std::string::npos
                        || info.find("0.91 起") != std::string::npos)
                << s.command << " is not a classic command";
            // The engine looks names up before constants, so a variable called "a" or "add"
            // would change what that hex constant means everywhere in the script.
            if (s.command == "VAR") {
                // npos means that every character is a hex digit: "add" fails, while "addr" passes
                // because of its r.
                EXPECT_NE(s.operands.find_first_not_of("0123456789abcdefABCDEF"), std::string::npos)
                    << "variable named like a hex number: " << s.operands;
            }
            if (jumps.count(s.command)) {
                EXPECT_TRUE(labels.count(s.operands)) << "no label " << s.operands;
            }
            if (s.command == "FIND" || s.command == "FINDOP") {
                ASSERT_LT(i + 1, statements.size());
                EXPECT_EQ(statements[i + 1].command + " " + statements[i + 1].operands,
                          "CMP $RESULT, 0");
            }
            // Only the part before the comma is kept, because the removing command names the
            // address alone.
            if (s.command == "BP" || s.command == "BPHWS")
                breakpoints.insert(s.command + " " + s.operands.substr(0, s.operands.find(',')));
            if (s.command == "BC" || s.command == "BPHWC") {
                const auto set = (s.command == "BC" ? "BP " : "BPHWS ") + s.operands;
                const auto it = breakpoints.find(set);
                ASSERT_NE(it, breakpoints.end()) << "removes what it never set: " << set;
                // Erasing by iterator removes one entry, so a breakpoint set twice in the text
                // must also be removed twice. Order is that of the text, not of execution.
                breakpoints.erase(it);
            }
        }
        EXPECT_TRUE(breakpoints.empty()) << "a breakpoint is never removed";
        EXPECT_NE(loaded.text.find("cmt eip, \"OEP\""), std::string::npos);
    }
}

} // namespace
} // namespace quorvane
