#include "file_dialog.h"

#include <QFileDialog>
#include <QSettings>
#include <QTemporaryDir>

namespace quorvane {
namespace {

// Qt's dialog stores its view state and history in the user's settings, and the program
// keeps no settings: the dialog's go to a folder that lasts for this run only.
void keepDialogSettingsForThisRun()
{
    static const QTemporaryDir folder;
    static const bool redirected = [] {
        // "/dev/null" is no folder, so nothing can ever be written under it.
        const QString path = folder.isValid() ? folder.path() : QStringLiteral("/dev/null");
        for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, path);
        return true;
    }();
    Q_UNUSED(redirected);
}

} // namespace

std::optional<QString> ScriptFileDialog::choose(bool save)
{
    // Qt's own dialog: the native ones refuse a missing name when opening, and would add
    // the filter's extension rather than "ini" to a bare name.
    keepDialogSettingsForThisRun();
    QFileDialog dialog(m_owner);
    dialog.setObjectName(QStringLiteral("CommonDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setNameFilter(tr("文本文档(*.txt)"));
    dialog.setDefaultSuffix(QStringLiteral("ini"));
    if (!m_fileName.isEmpty())
        dialog.selectFile(m_fileName);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty())
        return std::nullopt;
    m_fileName = files.first();
    return m_fileName;
}

} // namespace quorvane
