#pragma once

#include <QFileDialog>
#include <QMessageBox>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quorvane::test {

// What a modal window showed when it was answered.
struct SeenModal
{
    QString title;
    QString objectName;
    bool mainWindowVisible = false;
    Qt::WindowModality modality = Qt::NonModal;
    qint64 windowIconKey = 0;

    // A message box.
    bool isMessageBox = false;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QList<QMessageBox::StandardButton> buttonOrder; // as laid out, left to right

    // A file dialog.
    bool isFileDialog = false;
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    QFileDialog::Options options;
    QStringList nameFilters;
    QString defaultSuffix;
    QString startFile; // the full path the dialog started with, empty if none
};

// How to answer one modal window: press a message box button, or type a name into a file
// dialog and accept it (a full path, or relative to the dialog's folder), or cancel it.
struct Answer
{
    QMessageBox::StandardButton button = QMessageBox::Ok;
    std::optional<QString> fileName;

    static Answer press(QMessageBox::StandardButton button) { return {button, std::nullopt}; }
    static Answer type(const QString &name) { return {QMessageBox::Ok, name}; }
    static Answer cancel() { return {QMessageBox::Cancel, std::nullopt}; }
};

// Runs the action and answers each modal window it opens, in turn (OK, or cancel for a file
// dialog, once the answers run out). A modal window that stays open past the deadline is
// closed and recorded with the title "<timeout>", so no test can hang on it.
std::vector<SeenModal> answerModals(const std::function<void()> &action,
                                    std::vector<Answer> answers = {});

} // namespace quorvane::test
