#include "file_dialog.h"

#include <QFileDialog>

namespace quorvane {

std::optional<QString> ScriptFileDialog::choose(bool save)
{
    // Qt's own dialog: the native ones refuse a missing name when opening, and would add
    // the filter's extension rather than "ini" to a bare name.
    QFileDialog dialog(m_owner);
    dialog.setObjectName(QStringLiteral("CommonDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setNameFilter(QStringLiteral("文本文档(*.txt)"));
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
