#include "script_highlighter.h"

#include <QTextDocument>

namespace quorvane {
namespace {

using language::LineState;

const std::vector<Mark> noMarks;

LineState stateOf(int blockState)
{
    return blockState == static_cast<int>(LineState::InBlockComment) ? LineState::InBlockComment
                                                                     : LineState::Normal;
}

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
    const auto *data = static_cast<const BlockMarks *>(block.userData());
    return data && data->text == block.text() ? data->marks : noMarks;
}

ColumnMap::ColumnMap(const QString &text)
    : m_size(static_cast<int>(text.size()))
{
    bool surrogates = false;
    for (const QChar c : text)
        surrogates = surrogates || c.isHighSurrogate();
    if (!surrogates)
        return;
    m_positions.reserve(static_cast<std::size_t>(text.size()) + 1);
    for (int i = 0; i < m_size; ++i) {
        m_positions.push_back(i);
        if (text[i].isHighSurrogate() && i + 1 < m_size && text[i + 1].isLowSurrogate())
            ++i;
    }
    m_positions.push_back(m_size);
}

int ColumnMap::position(std::uint32_t column) const
{
    if (m_positions.empty())
        return std::min(static_cast<int>(column), m_size);
    return column < m_positions.size() ? m_positions[column] : m_size;
}

int ColumnMap::column(int position) const
{
    if (m_positions.empty())
        return position;
    const auto found = std::upper_bound(m_positions.begin(), m_positions.end(), position);
    return static_cast<int>(found - m_positions.begin()) - 1;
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

void ScriptHighlighter::lex(const QTextBlock &block, std::vector<language::Token> &tokens) const
{
    const QString text = block.text();
    const QTextBlock previous = block.previous();
    const QByteArray line = text.toUtf8();
    language::lexLine(commandsFor(text), std::string_view(line.constData(), line.size()),
                      stateOf(previous.isValid() ? previous.userState() : -1), tokens);
}

void ScriptHighlighter::highlightBlock(const QString &text)
{
    const QByteArray line = text.toUtf8();
    const LineState end =
        language::lexLine(commandsFor(text), std::string_view(line.constData(), line.size()),
                          stateOf(previousBlockState()), m_tokens);
    setCurrentBlockState(static_cast<int>(end));

    const ColumnMap columns(text);
    for (const language::Token &token : m_tokens) {
        const QTextCharFormat &format = m_styles.token(token.kind);
        if (format.isEmpty())
            continue;
        const int start = columns.position(token.start);
        setFormat(start, columns.position(token.start + token.length) - start, format);
    }

    const auto *data = static_cast<const BlockMarks *>(currentBlockUserData());
    if (!data || data->text != text)
        return;
    for (const Mark &mark : data->marks) {
        const QColor colour = m_styles.markColour(mark.severity);
        for (int i = mark.start; i < mark.end; ++i) {
            QTextCharFormat format = this->format(i);
            // An error shows over a warning on the same characters.
            if (format.underlineStyle() == QTextCharFormat::WaveUnderline
                && mark.severity != language::Severity::Error)
                continue;
            format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
            format.setUnderlineColor(colour);
            setFormat(i, 1, format);
        }
    }
}

} // namespace quorvane
