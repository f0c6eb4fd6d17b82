#pragma once

#include "language/symbols.h"

#include <QColor>
#include <QObject>
#include <QTextCursor>

#include <vector>

class QKeyEvent;
class QMouseEvent;

namespace quorvane {

namespace language {
struct Diagnostic;
struct RenameTarget;
} // namespace language

class ScriptEditor;

// The editor's ways through a script and its repairs: F12 and Ctrl+click go to the definition
// of the label or variable at the caret, Alt+Left goes back, Ctrl+G goes to a line, F2 renames
// and Ctrl+. applies the fix of the mark at the caret (a lone certain one at once, otherwise the
// one chosen from a menu), each change one undo step. With the caret on a label or variable,
// its other uses on the screen get a soft background.
//
// The answers come from the editor's last check; a key that needs them checks the script
// first when it has changed since. The background waits for the next check instead, so that
// it never stands where the names were before an edit.
class ScriptNavigator : public QObject
{
    Q_OBJECT

public:
    explicit ScriptNavigator(ScriptEditor *editor);

    // Whether the key is one of the navigator's; then it has been acted on.
    bool keyPress(QKeyEvent *event);
    // The same for a mouse press on the viewport: Ctrl+click.
    bool mousePress(QMouseEvent *event);

    void goToDefinition();
    void goBack();
    void goToLine();
    // Asks for the new name, then renames.
    void rename();
    // Renames the label or variable at the caret, as the box's answer does.
    void renameTo(const QString &newName);
    void applyFix();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Place
    {
        int line = 0;
        int column = 0; // code points
    };

    Place caretPlace() const;
    QTextCursor cursorAt(const language::SourceRange &range) const;
    void jumpTo(const QTextCursor &target);
    void showNote(const QString &text);
    void ensureChecked();
    // Says why the name at the caret cannot be renamed; false when it can.
    bool refuseRename(const language::RenameTarget &target);
    void applyEdits(const std::vector<language::TextEdit> &edits);
    void updateUses();
    void clearUses();
    void contentsChanged();

    ScriptEditor *m_editor;
    QObject *m_viewport;
    // Where each F12 or Ctrl+G was pressed; the cursors move with the edits made since.
    std::vector<QTextCursor> m_back;
    bool m_usesShown = false;
    qint64 m_paletteKey = 0;
    QColor m_useBackground;
};

// A mark's tooltip text: the finding's message and, where it has a fix, the key that applies it
// and whether the fix is only a suggestion.
QString markMessage(const language::Diagnostic &finding);

} // namespace quorvane
