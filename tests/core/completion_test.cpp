// What the word at a caret is and what may stand there.
#include "language/analyzer.h"
#include "language/command_set.h"
#include "language/completion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace quorvane::language {
namespace {

// Puts single lines through completionContext, which tells the kind of word at the caret, its
// bounds, its command and its operand, and hands that context with the same line to
// completionCandidates for the names to offer. Labels and variables come from a ScriptAnalysis
// filled by hand, commands from a small CommandSet, this one or a test's own. Offsets are bytes.
// Candidates are narrowed by the typed prefix unless a call passes false.
CommandSet testCommands()
{
    return CommandSet({
        {"MOV", "MOV dest, src [, maxsize]"},
        {"MSG", "MSG message"},
        {"JMP", "JMP label"},
        {"LOG", "LOG src [, prefix]"},
        {"CMP", "CMP dest, src [, size]"},
        {"BPGOTO", "BPGOTO addr, label"},
        {"HOP", "HOP 跳到某处"}, // counts neither the engine nor the syntax line gives: it splits
    });
}

constexpr std::size_t end = std::string_view::npos;

TEST(Completion, TellsWhatTheWordAtTheCaretIs)
{
    struct Case
    {
        const char *line;
        std::size_t caret; // byte offset; end for the line's end
        LexState state;
        CompletionKind kind;
        // Byte range of the word, with wordEnd one past it; the two are equal when the caret
        // stands on no word.
        std::size_t wordBegin;
        std::size_t wordEnd;
        const char *command;
        // Counted from 0; -1 goes with an empty command, when the word belongs to no operand.
        int operand;
    };
    const auto C = CompletionKind::Command;
    const auto L = CompletionKind::Label;
    const auto V = CompletionKind::Value;
    const auto N = CompletionKind::None;
    const LexState inBlock {LineState::InBlockComment, false};
    const LexState inExec {LineState::Normal, true};
    // The bounds cover the whole word, not just the part before the caret: in "mov 计数, 1" byte 6
    // lies inside 计, and the word runs from 4 to 10, two characters of three bytes. A comma counts
    // only where it splits: HOP's second word is operand 1, MSG's stays 0, and the comma inside
    // "a,b" is passed over, leaving c as operand 1 of CMP.
    const Case cases[] = {
        {"ms", end, {}, C, 0, 2, "", -1},
        {"  m", end, {}, C, 2, 3, "", -1},
        {"m", end, {}, C, 0, 1, "", -1}, // one character reads as a comment, but is being typed
        {"mov eax", 1, {}, C, 0, 3, "", -1},
        {"jmp st", end, {}, L, 4, 6, "jmp", 0},
        {"JMP st", 5, {}, L, 4, 6, "jmp", 0},
        {"log to", end, {}, V, 4, 6, "log", 0},
        {"bpgoto 401000, la", end, {}, L, 15, 17, "bpgoto", 1},
        {"bpgoto la", end, {}, V, 7, 9, "bpgoto", 0},
        {"msg a, b", end, {}, V, 7, 8, "msg", 0}, // one operand: the comma is text
        {"jmp a, b", end, {}, L, 7, 8, "jmp", 0},
        {"hop a, b", end, {}, V, 7, 8, "hop", 1},
        {"cmp \"a,b\", c", end, {}, V, 11, 12, "cmp", 1},
        {"mov x, !z", end, {}, V, 7, 9, "mov", 1},
        {"mov 计数, 1", 6, {}, V, 4, 10, "mov", 0},
        {"lbl: ", end, {}, V, 5, 5, "", -1},
        {"mov x, 1 // com", end, {}, N, 12, 15, "", -1},
        {"mov x, 1 // com", 9, {}, V, 9, 9, "mov", 1}, // on the comment marker itself
        {"mov x, 1 // com", 11, {}, N, 11, 11, "", -1},
        {"jmp x", end, inBlock, N, 4, 5, "", -1},
        {"jmp x", end, inExec, V, 4, 5, "jmp", 0}, // assembler text takes no label
        {"en", end, inExec, C, 0, 2, "", -1},
        {"jmp x", 40, {}, L, 4, 5, "jmp", 0},
    };
    const CommandSet commands = testCommands();
    for (const Case &c : cases) {
        const std::string_view line = c.line;
        // Only the marker is swapped for the line's length; a caret of 40 goes in as it is.
        const std::size_t caret = c.caret == end ? line.size() : c.caret;
        const CompletionContext context = completionContext(commands, line, c.state, caret);
        SCOPED_TRACE(std::string(c.line) + " @ " + std::to_string(caret));
        EXPECT_EQ(context.kind, c.kind);
        EXPECT_EQ(context.wordBegin, c.wordBegin);
        EXPECT_EQ(context.wordEnd, c.wordEnd);
        // A caret past the end is pulled back: 40 on the five bytes of "jmp x" gives 5.
        EXPECT_EQ(context.caret, std::min(caret, line.size()));
        EXPECT_EQ(context.command, c.command);
        EXPECT_EQ(context.operand, c.operand);
    }
}

// Keeps the order, so comparing the result checks the sorting as well as the content.
std::vector<std::string> names(const std::vector<CompletionCandidate> &candidates)
{
    std::vector<std::string> result;
    for (const auto &candidate : candidates)
        result.push_back(candidate.name);
    return result;
}

TEST(Completion, OffersTheCatalogueAtTheStartOfALine)
{
    // The padded name, its repeat in another case and the blank name must not all come through:
    // MSG is due once, trimmed, and the blank not at all.
    const CommandSet commands({
        {" MSG ", "MSG message "},
        {"msg", "msg again"},
        {"Mov", "MOV dest, src"},
        {"  ", "nothing"},
        {"JMP", "JMP label"},
        {"中文", "中文 x"},
    });
    const ScriptAnalysis none;
    const std::string_view line = "m";
    const CompletionContext context = completionContext(commands, line, {}, 1);
    // With false the typed m narrows nothing. The order ignores case, which puts Mov before MSG;
    // by plain bytes it would be the other way round.
    const auto all = completionCandidates(context, line, commands, none, false);
    EXPECT_EQ(names(all), (std::vector<std::string> {"JMP", "Mov", "MSG", "中文"}));
    EXPECT_EQ(all[2].detail, "MSG message") << "the first spelling, trimmed";
    EXPECT_EQ(all[2].kind, CandidateKind::Command);
    EXPECT_EQ(names(completionCandidates(context, line, commands, none)),
              (std::vector<std::string> {"Mov", "MSG"}));
}

TEST(Completion, InsertsCommandsInTheWritersCase)
{
    struct Case
    {
        const char *script; // the line being completed is the last
        const char *text; // of MSG, inserted and matched
    };
    // The word's own case decides where it can: ms, MS and Ms each settle it. A lone M fits both
    // MSG and Msg, so after Mov and Log the script's usual case picks Msg. With nothing typed the
    // commands are counted: MOV and LOG against one mov give MSG.
    const Case cases[] = {
        {"ms", "msg"},
        {"MS", "MSG"},
        {"Ms", "Msg"},
        {"mS", "msg"}, // no case of a word: the script's usual one
        {"M", "MSG"},
        {"Mov x, 1\r\nLog x\r\nM", "Msg"},
        {"", "msg"}, // no command yet: lower case, as most scripts are written
        {"MOV x, 1\r\nLOG x\r\nmov x, 2\r\n", "MSG"},
        {"mov x, 1\nlog x\r\nMOV x, 2\n", "msg"},
        {"/*\r\nMOV x, 1\r\nLOG x\r\n*/\r\nmov x, 2\r\n", "msg"}, // comments do not count
        {"LOG x\r\nmov x, 2\r\n", "msg"}, // a tie goes to lower case
    };
    const CommandSet commands = testCommands();
    const ScriptAnalysis none;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        const std::string_view script = c.script;
        // Without a line break find_last_of gives npos, and npos + 1 wraps to 0, so the whole
        // script is the line. After a closing line break the start equals the length, which substr
        // allows, and the line is empty.
        const std::string_view line = script.substr(script.find_last_of('\n') + 1);
        const auto context = completionContext(commands, line, {}, line.size());
        const auto all =
            completionCandidates(context, line, commands, none, false, usualCommandCase(script));
        // Found by name, which stays as the catalogue spells it; text and filterText take the
        // writer's case.
        const auto msg = std::find_if(
            all.begin(), all.end(), [](const auto &candidate) { return candidate.name == "MSG"; });
        ASSERT_NE(msg, all.end());
        EXPECT_EQ(msg->text, c.text);
        EXPECT_EQ(msg->filterText, c.text);
    }
}

TEST(Completion, OffersKeywordsInTheCaseTheEngineNeeds)
{
    const CommandSet commands({{"GPI", "GPI key"}, {"RBP", "RBP [arg1]"}, {"BPHWS", "BPHWS addr"}});
    ScriptAnalysis analysis;
    // Would be a tenth entry in the count at the end if variables were offered beside GPI's
    // keywords.
    analysis.variables = {"pro"};
    struct Case
    {
        const char *line;
        std::vector<std::string> texts;
        std::vector<std::string> filterTexts;
    };
    // The inserted text keeps the engine's case while the filter text follows what is typed: pro
    // gives processid, PRO gives PROCESSID. The keywords of BPHWS bring their quotes, but once a
    // quote is open, as in "W, the bare w is inserted.
    const Case cases[] = {
        {"gpi pro", {"PROCESSID", "PROCESSNAME"}, {"processid", "processname"}},
        {"GPI PRO", {"PROCESSID", "PROCESSNAME"}, {"PROCESSID", "PROCESSNAME"}},
        {"rbp s", {"STRICT"}, {"strict"}},
        {"bphws eip, ", {"\"r\"", "\"w\"", "\"x\""}, {"r", "w", "x"}},
        {"bphws eip, \"W", {"w"}, {"W"}},
        {"bphws p", {}, {}}, // the address is a value, no keyword
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const std::string_view line = c.line;
        const auto context = completionContext(commands, line, {}, line.size());
        std::vector<std::string> texts;
        std::vector<std::string> filterTexts;
        for (const auto &candidate : completionCandidates(context, line, commands, analysis)) {
            if (candidate.kind == CandidateKind::Keyword) {
                texts.push_back(candidate.text);
                filterTexts.push_back(candidate.filterText);
            }
        }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(filterTexts, c.filterTexts);
    }
    // Where a keyword is due, no variable or register is.
    const std::string_view line = "gpi ";
    EXPECT_EQ(
        completionCandidates(completionContext(commands, line, {}, 4), line, commands, analysis)
            .size(),
        9u);
}

TEST(Completion, OffersLabelsOrValuesForAnOperand)
{
    const CommandSet commands = testCommands();
    ScriptAnalysis analysis;
    analysis.labels = {"start", "Stop", "next"};
    analysis.variables = {"total", "EAX", "tot", "count"};

    const std::string_view jump = "jmp St";
    const auto labels = completionCandidates(completionContext(commands, jump, {}, jump.size()),
                                             jump, commands, analysis);
    EXPECT_EQ(names(labels), (std::vector<std::string> {"start", "Stop"}));
    EXPECT_EQ(labels[0].kind, CandidateKind::Label);

    // The word being typed is no variable to offer; its prefix narrows without case.
    const std::string_view log = "log tot";
    // Caret 6 stands before the last t, so the prefix is "to". It fits total and tot, and tot is
    // dropped as the whole word under the caret.
    const auto values =
        completionCandidates(completionContext(commands, log, {}, 6), log, commands, analysis);
    EXPECT_EQ(names(values), (std::vector<std::string> {"total"}));

    const std::string_view any = "mov x, ";
    const auto all = completionCandidates(completionContext(commands, any, {}, any.size()), any,
                                          commands, analysis, false);
    const auto has = [&](std::string_view name, CandidateKind kind) {
        return std::any_of(all.begin(), all.end(),
                           [&](const auto &c) { return c.name == name && c.kind == kind; });
    };
    EXPECT_TRUE(has("st(0)", CandidateKind::Register));
    EXPECT_TRUE(has("!ZF", CandidateKind::Flag));
    EXPECT_TRUE(has("$RESULT_1", CandidateKind::Reserved));
    EXPECT_TRUE(has("EAX", CandidateKind::Variable)) << "a variable comes before a register";
    // The variable EAX hides the register eax, as the two names differ only in case; hence 37 of
    // the 38 registers in the count below.
    EXPECT_FALSE(has("eax", CandidateKind::Register));
    // Copies are lowered so that the order is judged without case. tolower needs a value in the
    // range of unsigned char, so the cast keeps a negative char out.
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](const auto &a, const auto &b) {
        std::string x = a.name;
        std::string y = b.name;
        for (auto *s : {&x, &y})
            for (char &c : *s)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return x < y;
    }));
    // 4 variables, 38 registers (eax once), 7 flags, 6 reserved names.
    EXPECT_EQ(all.size(), 4u + 37u + 7u + 6u);

    // Narrowing is off, so the empty list comes from the comment itself and not from the prefix t.
    const std::string_view comment = "mov x, 1 // t";
    EXPECT_TRUE(completionCandidates(completionContext(commands, comment, {}, comment.size()),
                                     comment, commands, analysis, false)
                    .empty());
}

} // namespace
} // namespace quorvane::language
