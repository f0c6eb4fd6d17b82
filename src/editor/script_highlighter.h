#pragma once

#include "language/analyzer.h"
#include "language/lexer.h"
#include "script_styles.h"

#include <QSyntaxHighlighter>
#include <QTextBlockUserData>

#include <functional>
#include <vector>

namespace quorvane {

// One finding of the analyzer on a line, in positions of the block's QString.
struct Mark
{
    int start = 0;
    int end = 0;
    language::Severity severity = language::Severity::Error;
    QString message;

    friend bool operator==(const Mark &, const Mark &) = default;
};

// The marks of a block, with the text they were found in: once the line is edited they no
// longer fit it, and stay hidden until the next check.
class BlockMarks : public QTextBlockUserData
{
public:
    BlockMarks(QString lineText, std::vector<Mark> lineMarks)
        : text(std::move(lineText))
        , marks(std::move(lineMarks))
    { }

    QString text;
    std::vector<Mark> marks;
};

// The marks that fit the block as it is now.
const std::vector<Mark> &currentMarks(const QTextBlock &block);

// Positions in a QString for columns counted in code points, as the analyzer counts them.
class ColumnMap
{
public:
    explicit ColumnMap(const QString &text);
    int position(std::uint32_t column) const;
    int column(int position) const;

private:
    std::vector<int> m_positions; // empty when every character is one UTF-16 unit
    int m_size = 0;
};

// Colours each line from the lexer's tokens and underlines the marks the last check left
// on it. The block state is the lexer's line state, so an open /* */ carries on.
class ScriptHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    using CommandsSource = std::function<const language::CommandSet &()>;

    ScriptHighlighter(QTextDocument *document, CommandsSource commands, const ScriptStyles &styles);

    void setStyles(const ScriptStyles &styles);
    const ScriptStyles &styles() const { return m_styles; }

    // Lexes one line as the highlighter does.
    void lex(const QTextBlock &block, std::vector<language::Token> &tokens) const;

protected:
    void highlightBlock(const QString &text) override;

private:
    const language::CommandSet &commandsFor(const QString &text) const;

    CommandsSource m_commands;
    ScriptStyles m_styles;
    std::vector<language::Token> m_tokens;
};

} // namespace quorvane
