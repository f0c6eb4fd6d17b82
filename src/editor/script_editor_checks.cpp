#include "script_editor.h"

#include "language/analyzer.h"
#include "language/editor_lines.h"
#include "platform/qt/qt_text.h"
#include "script/script_file.h"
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

namespace {

// The script's marks follow what the settings file beside it disables and the lowest level it
// asks for; its catalogue does not count here, the editor's is the one beside the program.
language::ScriptAnalysis analysed(const language::CommandSet &commands, const std::string &text,
                                  const language::IncludeResolver &includes,
                                  const std::filesystem::path &folder)
{
    auto analysis = language::analyseScript(commands, text, includes);
    if (!folder.empty())
        keepReported(analysis.diagnostics, scriptSettingsFor(folder));
    return language::onEditorLines(std::move(analysis), text);
}

} // namespace

language::IncludeResolver ScriptEditor::includeResolver() const
{
    if (m_scriptFolder.empty())
        return {};
    return [folder = m_scriptFolder](std::string_view name) {
        return readScriptInclude(folder, name);
    };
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
    m_checker.start([this, revision, commands, text = scriptForCheck(),
                     includes = includeResolver(), folder = m_scriptFolder] {
        auto analysis = analysed(commands->commands, text, includes, folder);
        QMetaObject::invokeMethod(
            this,
            [this, revision, commands, analysis = std::move(analysis)]() mutable {
                m_checkRunning = false;
                finishCheck(revision, commands, std::move(analysis));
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
    auto analysis = document()->isEmpty()
        ? language::ScriptAnalysis {}
        : analysed(snapshot().commands, text, includeResolver(), m_scriptFolder);
    finishCheck(revision, m_snapshot, std::move(analysis));
}

void ScriptEditor::finishCheck(quint64 revision, std::shared_ptr<const CatalogueSnapshot> commands,
                               language::ScriptAnalysis analysis)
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
    m_analysis = std::move(analysis);
    applyMarks(m_analysis);
    Q_EMIT checked();
}

} // namespace quorvane
