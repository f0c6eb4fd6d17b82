/*
 * Builds the table of known command words and the operand counts each allows. parseOperandCounts
 * reads a catalogue syntax line into a mask with one bit for each allowed count. The CommandSet
 * constructor enters the catalogue's commands first and then adds those of the engine that the
 * catalogue lacks. Keys are lower-case names, and find expects its argument folded already.
 */
#include "command_set.h"

#include <cctype>

namespace quorvane::language {
namespace {

bool isOperandNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '=' || c == '.'
        || c == '-';
}

} // namespace

// For "MOV dest, src [, maxsize]" the total is 2 when the bracket opens and 3 at the end: the
// closing bracket allows 2, the end of the line allows 3. Nested brackets each add the count at
// which they opened.
std::optional<OperandCountMask> parseOperandCounts(std::string_view syntax)
{
    // The command word, then operand names separated by commas; "[" opens an optional
    // part that may nest. Operands outside any bracket are required.
    std::size_t pos = syntax.find_first_not_of(" \t");
    if (pos == std::string_view::npos)
        return std::nullopt;
    pos = syntax.find_first_of(" \t", pos);
    if (pos == std::string_view::npos)
        return countBit(0);
    int total = 0;
    bool sawOptional = false;
    int depth = 0;
    // The operand count where each open optional part starts: leaving it out gives that count.
    std::vector<int> optionalStarts;
    OperandCountMask allowed = 0;
    bool expectOperand = true;
    bool sawOperand = false;
    while (pos < syntax.size()) {
        const char c = syntax[pos];
        if (c == ' ' || c == '\t') {
            ++pos;
        } else if (c == '[') {
            optionalStarts.push_back(total);
            sawOptional = true;
            ++depth;
            ++pos;
        } else if (c == ']') {
            // A bracket that closes while a name is still due, as in "x [a, ]", is refused, as is
            // one that was never opened.
            if (depth == 0 || expectOperand)
                return std::nullopt;
            --depth;
            allowed |= countBit(optionalStarts.back());
            optionalStarts.pop_back();
            ++pos;
        } else if (c == ',') {
            if (expectOperand)
                return std::nullopt;
            expectOperand = true;
            ++pos;
        } else if (isOperandNameChar(c)) {
            // Two names without a comma between them, as in "x dest src", are not an operand list.
            // The limit keeps the highest bit asked of countBit at 15.
            if (!expectOperand || total >= 15)
                return std::nullopt;
            while (pos < syntax.size() && isOperandNameChar(syntax[pos]))
                ++pos;
            ++total;
            // A required operand after an optional part leaves the shape unclear.
            if (depth == 0 && sawOptional)
                return std::nullopt;
            expectOperand = false;
            sawOperand = true;
        } else {
            return std::nullopt;
        }
    }
    // sawOperand tells blanks after the command word, which pass as zero operands, from a trailing
    // comma as in "x a,", which fails.
    if (depth != 0 || (sawOperand && expectOperand))
        return std::nullopt;
    allowed |= countBit(total);
    return allowed;
}

CommandSet::CommandSet(const std::vector<CatalogueCommand> &catalogue)
    : m_catalogue(catalogue)
{
    // catalogueIndex refers to m_catalogue, a copy in the same order, so an entry with a blank
    // name is skipped but keeps its place in the numbering.
    for (std::size_t index = 0; index < catalogue.size(); ++index) {
        const CatalogueCommand &entry = catalogue[index];
        const auto begin = entry.name.find_first_not_of(" \t");
        if (begin == std::string::npos)
            continue;
        const auto end = entry.name.find_last_not_of(" \t");
        const auto name = std::string_view(entry.name).substr(begin, end - begin + 1);
        auto lower = toLowerAscii(name);
        // The first entry of a name counts, as the details pane shows the first one.
        if (m_commands.contains(lower))
            continue;
        Command command;
        command.inCatalogue = true;
        // A syntax line that cannot be read leaves this empty; counts() then has only the engine's
        // counts to go by.
        command.syntaxCounts = parseOperandCounts(entry.syntax);
        command.engineCounts = engineOperandCounts(lower);
        command.displayName = std::string(name);
        command.catalogueIndex = static_cast<int>(index);
        // lower is moved from only here, after engineOperandCounts has read it.
        m_commands.emplace(std::move(lower), std::move(command));
    }
    // This runs second so that the catalogue's spelling and index stay for a name both know.
    // Entries added here keep catalogueIndex at -1.
    forEachEngineCommand([this](std::string_view lower, OperandCountMask counts) {
        if (m_commands.contains(std::string(lower)))
            return;
        Command command;
        command.engineCounts = counts;
        command.displayName = std::string(lower);
        for (char &c : command.displayName)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        m_commands.emplace(std::string(lower), std::move(command));
    });
}

// The pointer refers to the set's own entry, so it must not outlive the set. A word with a capital
// letter is never found.
const CommandSet::Command *CommandSet::find(std::string_view lowerName) const
{
    const auto found = m_commands.find(std::string(lowerName));
    return found == m_commands.end() ? nullptr : &found->second;
}

} // namespace quorvane::language
