#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>
#include <vector>

namespace quorvane::test {

struct SeenMessage
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    Qt::WindowModality modality = Qt::NonModal;
    bool mainWindowVisible = false;
};

// Runs the action and answers each message box it opens, in turn, with the given buttons
// (OK once they run out). A modal window that stays open past the deadline is closed and
// recorded with the title "<timeout>", so no test can hang on it.
std::vector<SeenMessage> answerMessageBoxes(const std::function<void()> &action,
                                            std::vector<QMessageBox::StandardButton> answers = {});

} // namespace quorvane::test
