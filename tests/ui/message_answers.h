#pragma once

#include <QFileDialog>
#include <QInputDialog>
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

    // An input box.
    bool isInputDialog = false;
    QInputDialog::InputMode inputMode = QInputDialog::TextInput;
    QString labelText;
    QString startValue; // the text, or the number, the box started with
    int minimum = 0; // for a number
    int maximum = 0;
};

// How to answer one modal window: press a message box button, or type a name into a file
// dialog (a full path, or relative to the dialog's folder) or a text or number into an input
// box and accept it, or cancel it.
struct Answer
{
    QMessageBox::StandardButton button = QMessageBox::Ok;
    std::optional<QString> typed; // a file name, or an input box's text

    static Answer press(QMessageBox::StandardButton button) { return {button, std::nullopt}; }
    static Answer type(const QString &name) { return {QMessageBox::Ok, name}; }
    static Answer cancel() { return {QMessageBox::Cancel, std::nullopt}; }
};

// Runs the action and answers each modal window it opens, in turn (OK, or cancel for a file
// dialog or an input box, once the answers run out). A modal window that stays open past the deadline is
// closed and recorded with the title "<timeout>", so no test can hang on it.
std::vector<SeenModal> answerModals(const std::function<void()> &action,
                                    std::vector<Answer> answers = {});

} // namespace quorvane::test
