#pragma once

#include "language/completion.h"
#include "language/script_analysis.h"

#include <QPlainTextEdit>
#include <QThreadPool>
#include <QTimer>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

class QCompleter;
class QTreeView;

namespace quorvane {

class CompletionModel;
class ScriptCatalogue;
class ScriptHighlighter;
class ScriptNavigator;
struct CatalogueSnapshot;

// The script editor: colours the script as it is typed, checks it again once typing pauses
// and underlines what the check finds, explains marks and command words in a tooltip, and
// completes the word at the caret on Ctrl+Space. None of it touches the text, the undo
// history or the modified state. Its member functions live in the files of their jobs:
// script_editor.cpp (the catalogue and the events), script_editor_checks.cpp (scheduling the
// check), script_editor_marks.cpp, script_editor_tooltips.cpp, script_editor_completion.cpp.
// The navigation and repair keys (F12, Ctrl+click, Alt+Left, Ctrl+G, F2, Ctrl+.) and the
// background of the uses at the caret are its navigator's (script_navigator.h); its renames
// and fixes are edits, one undo step each.
class ScriptEditor : public QPlainTextEdit
{
    Q_OBJECT

public:
    // The catalogue is read on first need, and again when the file changes.
    explicit ScriptEditor(std::filesystem::path catalogueFile, QWidget *parent = nullptr);
    ~ScriptEditor() override;

    // Where #inc names are looked for; empty when the script has no folder.
    void setScriptFolder(std::filesystem::path folder);

    // Checks the script now instead of after the pause.
    void checkNow();
    bool isCheckPending() const;

    // What the last applied check found.
    const language::ScriptAnalysis &analysis() const { return m_analysis; }

    // Made on first use, so that start-up pays nothing for it.
    QCompleter *completer();

    // What the editor's navigation and repair keys do.
    ScriptNavigator &navigator() { return *m_navigator; }

    // The tooltip text for a position of the viewport, empty where there is nothing to say.
    QString toolTipAt(const QPoint &viewportPosition);

Q_SIGNALS:
    // The marks of a check are on the lines.
    void checked();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Word
    {
        int start = 0; // document positions
        int end = 0;
    };

    const CatalogueSnapshot &snapshot();
    void contentsEdited();
    void startCheck();
    // What a check found: the analysis on the editor's lines, and the text of each #inc file
    // it read, by the name the #inc gives.
    struct CheckResult
    {
        language::ScriptAnalysis analysis;
        std::map<std::string, std::string, std::less<>> includes;
    };
    static CheckResult checkScript(const language::CommandSet &commands, const std::string &text,
                                   const std::filesystem::path &folder);
    void finishCheck(quint64 revision, std::shared_ptr<const CatalogueSnapshot> commands,
                     CheckResult result);
    void applyMarks(const language::ScriptAnalysis &analysis);
    std::string scriptForCheck() const;
    void refreshCatalogue();

    Word wordAtCaret() const;
    void openCompletion();
    void updateCompletion();
    void insertCompletion(const QModelIndex &index); // a row of the completer's list
    CompletionModel *commandModel();
    void fillWordModel(const language::CompletionContext &context, std::string_view line);

    std::unique_ptr<ScriptCatalogue> m_catalogue;
    std::shared_ptr<const CatalogueSnapshot> m_snapshot;
    ScriptHighlighter *m_highlighter = nullptr;
    // Taken down before the editor: it answers the editor's signals.
    std::unique_ptr<ScriptNavigator> m_navigator;
    std::filesystem::path m_scriptFolder;

    QTimer m_checkTimer;
    QThreadPool m_checker;
    bool m_checkRunning = false;
    quint64 m_revision = 0;
    quint64 m_appliedRevision = 0;
    // Set while the editor itself re-colours lines, which the document reports as a change.
    bool m_restyling = false;
    language::ScriptAnalysis m_analysis;
    std::map<std::string, std::string, std::less<>> m_includeTexts; // of the last check

    QCompleter *m_completer = nullptr;
    QTreeView *m_popup = nullptr;
    CompletionModel *m_commands = nullptr;
    std::shared_ptr<const CatalogueSnapshot> m_commandsFrom;
    CompletionModel *m_words = nullptr;
    int m_completionStart = -1;
    bool m_prepared = false;
};

} // namespace quorvane
