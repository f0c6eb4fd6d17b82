#pragma once

#include "language/diagnostic.h"
#include "language/lexer.h"

#include <QTextCharFormat>

class QPalette;

namespace quorvane {

// The look of each kind of token and mark, for the palette the editor is drawn with.
class ScriptStyles
{
public:
    explicit ScriptStyles(const QPalette &palette);

    // An empty format leaves the editor's own text colour.
    const QTextCharFormat &token(language::TokenKind kind) const;
    QColor markColour(language::Severity severity) const;
    // The soft background of the other uses of the name at the caret.
    QColor useBackground() const { return m_useBackground; }

    // Whether a palette's base is dark enough to need the second set of colours.
    static bool isDark(const QPalette &palette);

private:
    QTextCharFormat m_tokens[language::tokenKindCount];
    QColor m_error;
    QColor m_warning;
    QColor m_info;
    QColor m_useBackground;
};

} // namespace quorvane
