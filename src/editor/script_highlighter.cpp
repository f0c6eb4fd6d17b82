/*
 * Turns lexer tokens and analyzer marks into character formats on a text document. Each block is
 * lexed from the end state its predecessor stored and stores its own in turn; QSyntaxHighlighter
 * goes on to the next block when that stored value changes. Marks are drawn after the tokens, so
 * that an underline is merged into the token's format.
 */
#include "script_highlighter.h"

#include <QTextDocument>

namespace quorvane {
namespace {

const std::vector<Mark> noMarks;

bool isBlank(const QString &text)
{
    for (const QChar c : text) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return false;
    }
    return true;
}

} // namespace

const std::vector<Mark> &currentMarks(const QTextBlock &block)
{
    // The cast is unchecked, so BlockMarks has to be the only kind of user data set on these
    // blocks.
    const auto *data = static_cast<const BlockMarks *>(block.userData());
    return data && data->text == block.text() ? data->marks : noMarks;
}

language::LexState lexStateBefore(const QTextBlock &block)
{
    const QTextBlock previous = block.previous();
    // -1 is also Qt's value for a block whose state was never set, so both cases reach fromInt
    // alike.
    return language::LexState::fromInt(previous.isValid() ? previous.userState() : -1);
}

language::LexState lexBlock(const language::CommandSet &commands, const QTextBlock &block,
                            const QString &text, std::vector<language::Token> &tokens)
{
    // The lexer reads UTF-8 but reports UTF-16 columns, which setFormat counts in. The array must
    // outlive the view on it.
    const QByteArray bytes = text.toUtf8();
    const std::string_view line(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (!block.previous().isValid())
        return language::lexFirstLine(commands, line, tokens, language::ColumnUnit::Utf16);
    return language::lexLine(commands, line, lexStateBefore(block), tokens,
                             language::ColumnUnit::Utf16);
}

ScriptHighlighter::ScriptHighlighter(QTextDocument *document, CommandsSource commands,
                                     const ScriptStyles &styles)
    : QSyntaxHighlighter(document)
    , m_commands(std::move(commands))
    , m_styles(styles)
{ }

void ScriptHighlighter::setStyles(const ScriptStyles &styles)
{
    m_styles = styles;
    rehighlight();
}

const language::CommandSet &ScriptHighlighter::commandsFor(const QString &text) const
{
    // A blank line has no command word: no need to read the catalogue for it.
    static const language::CommandSet none;
    return isBlank(text) ? none : m_commands();
}

void ScriptHighlighter::highlightBlock(const QString &text)
{
    // Blank lines are lexed too, with an empty command set, so that an open comment carries
    // through them to the next block.
    setCurrentBlockState(lexBlock(commandsFor(text), currentBlock(), text, m_tokens).toInt());

    for (const language::Token &token : m_tokens) {
        const QTextCharFormat &format = m_styles.token(token.kind);
        if (!format.isEmpty())
            setFormat(static_cast<int>(token.start), static_cast<int>(token.length), format);
    }

    const auto *data = static_cast<const BlockMarks *>(currentBlockUserData());
    if (!data || data->text != text)
        return;
    for (const Mark &mark : data->marks) {
        const QColor colour = m_styles.markColour(mark.severity);
        // Character by character, since a mark may span tokens of different formats: each keeps
        // its colour and weight and gains an underline. The end is exclusive.
        for (int i = mark.start; i < mark.end; ++i) {
            QTextCharFormat format = this->format(i);
            // An error shows over a warning on the same characters, and either over
            // information.
            const auto style = format.underlineStyle();
            // With an error on 2 to 5 and a warning on 4 to 8, character 4 ends up with the
            // error's colour in either order: the warning skips it, or the error repaints it.
            if ((style == QTextCharFormat::WaveUnderline
                 && mark.severity != language::Severity::Error)
                || (style == QTextCharFormat::DotLine && mark.severity == language::Severity::Info))
                continue;
            format.setUnderlineStyle(mark.severity == language::Severity::Info
                                         ? QTextCharFormat::DotLine
                                         : QTextCharFormat::WaveUnderline);
            format.setUnderlineColor(colour);
            setFormat(i, 1, format);
        }
    }
}

} // namespace quorvane
