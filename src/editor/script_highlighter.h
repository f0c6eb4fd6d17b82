#pragma once

#include "language/diagnostic.h"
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

// The lexer's state at the start of the block, as the highlighter left it in the block before.
language::LexState lexStateBefore(const QTextBlock &block);

// The tokens of a block's text in UTF-16 columns, as the highlighter colours them: in the state
// the block before left, the first block read as the first line of a script.
language::LexState lexBlock(const language::CommandSet &commands, const QTextBlock &block,
                            const QString &text, std::vector<language::Token> &tokens);

// Colours each line from the lexer's tokens and underlines the marks the last check left
// on it. The block state is the lexer's state, so an open /* */ or EXEC block carries on.
class ScriptHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    using CommandsSource = std::function<const language::CommandSet &()>;

    ScriptHighlighter(QTextDocument *document, CommandsSource commands, const ScriptStyles &styles);

    void setStyles(const ScriptStyles &styles);
    const ScriptStyles &styles() const { return m_styles; }

protected:
    void highlightBlock(const QString &text) override;

private:
    const language::CommandSet &commandsFor(const QString &text) const;

    CommandsSource m_commands;
    ScriptStyles m_styles;
    std::vector<language::Token> m_tokens;
};

} // namespace quorvane
