#include "script_editor.h"

#include "language/analyzer.h"
#include "language/editor_lines.h"
#include "platform/qt/qt_text.h"
#include "script/script_includes.h"
#include "script/script_settings.h"
#include "script_catalogue.h"
#include "script_editor_text.h"

namespace quorvane {

void ScriptEditor::contentsEdited()
{
    if (m_restyling)
        return;
    ++m_revision;
    m_checkTimer.start();
}

bool ScriptEditor::isCheckPending() const
{
    return m_appliedRevision != m_revision;
}

std::string ScriptEditor::scriptForCheck() const
{
    // With the breaks as they were read, so that a lone CR stays inside the engine's line;
    // the analysis comes back to the editor's lines in onEditorLines().
    return editorScript(this);
}

// The script's marks follow what the settings file beside it disables and the lowest level it
// asks for; its catalogue does not count here, the editor's is the one beside the program.
ScriptEditor::CheckResult ScriptEditor::checkScript(const language::CommandSet &commands,
                                                    const std::string &text,
                                                    const std::filesystem::path &folder)
{
    ScriptIncludes includes(folder.empty() ? std::nullopt : std::optional(folder));
    auto analysis = language::analyseScript(commands, text, includes.resolver());
    if (!folder.empty())
        keepReported(analysis.diagnostics, scriptSettingsFor(folder));
    return {language::onEditorLines(std::move(analysis), text), includes.takeTexts()};
}

void ScriptEditor::startCheck()
{
    if (m_checkRunning) {
        // Started again when the running check ends.
        return;
    }
    refreshCatalogue();
    const quint64 revision = m_revision;
    if (document()->isEmpty()) {
        finishCheck(revision, m_snapshot, {});
        return;
    }
    m_checkRunning = true;
    const auto commands = m_snapshot;
    m_checker.start([this, revision, commands, text = scriptForCheck(), folder = m_scriptFolder] {
        auto result = checkScript(commands->commands, text, folder);
        QMetaObject::invokeMethod(
            this,
            [this, revision, commands, result = std::move(result)]() mutable {
                m_checkRunning = false;
                finishCheck(revision, commands, std::move(result));
            },
            Qt::QueuedConnection);
    });
}

void ScriptEditor::checkNow()
{
    m_checkTimer.stop();
    refreshCatalogue();
    const quint64 revision = m_revision;
    const std::string text = document()->isEmpty() ? std::string() : scriptForCheck();
    auto result = document()->isEmpty() ? CheckResult {}
                                        : checkScript(snapshot().commands, text, m_scriptFolder);
    finishCheck(revision, m_snapshot, std::move(result));
}

void ScriptEditor::finishCheck(quint64 revision, std::shared_ptr<const CatalogueSnapshot> commands,
                               CheckResult result)
{
    if (revision != m_revision || commands != m_snapshot) {
        // Edited meanwhile: the answer is for a text that is gone.
        if (!m_checkTimer.isActive() && !m_checkRunning)
            startCheck();
        return;
    }
    if (revision == m_appliedRevision)
        return;
    m_appliedRevision = revision;
    m_analysis = std::move(result.analysis);
    m_includeTexts = std::move(result.includes);
    applyMarks(m_analysis);
    Q_EMIT checked();
}

} // namespace quorvane
