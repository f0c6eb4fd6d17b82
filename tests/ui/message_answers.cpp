/*
 * Answers the modal windows that an action opens, so that a test can drive code which blocks on
 * them. A repeating timer fires inside the event loop of the open window, finds the active modal,
 * records its state and then answers it, which lets the action go on. Describing comes before
 * answering, because the answer may close the window and take its widgets with it. Answers and
 * windows are matched by position, and the records come back in the order the windows were
 * handled.
 */
#include "message_answers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace quorvane::test {
namespace {

// Fields that belong to another kind of window keep their defaults, so a test can check the
// isMessageBox, isFileDialog and isInputDialog flags first.
SeenModal describe(QWidget *modal)
{
    SeenModal seen;
    seen.title = modal->windowTitle();
    seen.objectName = modal->objectName();
    seen.modality = modal->windowModality();
    seen.windowIconKey = modal->windowIcon().cacheKey();
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("Form1"))
            seen.mainWindowVisible = window->isVisible();
    }
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        seen.isMessageBox = true;
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttons = box->standardButtons();
        seen.defaultButton = box->standardButton(box->defaultButton());
        QList<QAbstractButton *> buttons = box->buttons();
        // The global x position gives the order the user sees, which the style's button layout
        // decides.
        std::sort(buttons.begin(), buttons.end(), [](QAbstractButton *a, QAbstractButton *b) {
            return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
        });
        for (QAbstractButton *button : buttons)
            seen.buttonOrder.push_back(box->standardButton(button));
    }
    if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
        seen.isFileDialog = true;
        seen.acceptMode = dialog->acceptMode();
        seen.fileMode = dialog->fileMode();
        seen.options = dialog->options();
        seen.nameFilters = dialog->nameFilters();
        seen.defaultSuffix = dialog->defaultSuffix();
        // With no name given the dialog reports its folder.
        const QString start = dialog->selectedFiles().value(0);
        // A preset /tmp/a.txt is recorded, while the bare folder /tmp leaves startFile empty.
        if (!start.isEmpty() && !QFileInfo(start).isDir())
            seen.startFile = start;
    }
    if (auto *input = qobject_cast<QInputDialog *>(modal)) {
        seen.isInputDialog = true;
        seen.inputMode = input->inputMode();
        seen.labelText = input->labelText();
        if (input->inputMode() == QInputDialog::IntInput) {
            seen.startValue = QString::number(input->intValue());
            seen.minimum = input->intMinimum();
            seen.maximum = input->intMaximum();
        } else {
            seen.startValue = input->textValue();
        }
    }
    return seen;
}

// As the user does: type over the text of the focused box and press Return.
void typeOver(QWidget *box, const QString &text)
{
    // Ctrl+A selects a preset text, so that typing replaces it rather than adding to it.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        QTest::keyClicks(box, text);
    } else {
        // Qt Test types ASCII only; other text comes as an input method gives it, at once.
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(box, &typed);
    }
    QTest::keyClick(box, Qt::Key_Return);
}

// A message box without the wanted button is closed. The other two kinds are rejected if the
// answer holds no text or the focus is not inside them.
void respond(QWidget *modal, const Answer &answer)
{
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        if (QAbstractButton *button = box->button(answer.button))
            button->click();
        else
            box->close();
        return;
    }
    if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
        QWidget *nameBox = QApplication::focusWidget();
        if (answer.typed && nameBox && nameBox->window() == dialog) {
            typeOver(nameBox, *answer.typed);
        } else {
            dialog->reject();
        }
        return;
    }
    if (auto *input = qobject_cast<QInputDialog *>(modal)) {
        QWidget *box = QApplication::focusWidget();
        if (answer.typed && box && box->window() == input)
            typeOver(box, *answer.typed);
        else
            input->reject();
        return;
    }
    modal->close();
}

} // namespace

std::vector<SeenModal> answerModals(const std::function<void()> &action,
                                    std::vector<Answer> answers)
{
    std::vector<SeenModal> seen;
    QElapsedTimer shownFor;
    QWidget *pending = nullptr;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (modal != pending) {
            pending = modal;
            shownFor.start();
        }
        const bool typed =
            qobject_cast<QFileDialog *>(modal) || qobject_cast<QInputDialog *>(modal);
        const bool known = typed || qobject_cast<QMessageBox *>(modal);
        // An unknown kind of window gets ten seconds to close by itself. Its timeout record takes
        // a place in seen, so it uses up one answer too.
        if (!known) {
            if (shownFor.elapsed() > 10000) {
                SeenModal timedOut;
                timedOut.title = QStringLiteral("<timeout>");
                timedOut.text = modal->windowTitle();
                seen.push_back(timedOut);
                modal->close();
            }
            return;
        }
        // A file dialog or an input box is answered by typing, so it must have the focus first.
        const QWidget *focus = QApplication::focusWidget();
        // Early ticks just return and look again 5 ms later. After ten seconds the window is
        // handled anyway, and respond rejects it if the focus is still elsewhere.
        if (typed && (!focus || focus->window() != modal) && shownFor.elapsed() < 10000)
            return;
        seen.push_back(describe(modal));
        // The third record has index 2 and takes answers[2]; with only two answers given it gets a
        // cancel.
        const std::size_t index = seen.size() - 1;
        const Answer answer = index < answers.size() ? answers[index] : Answer::cancel();
        // Cleared so that a later window at the same address starts its own waiting time.
        pending = nullptr;
        // For a message box a cancel becomes OK, so a plain notice needs no answer of its own.
        respond(modal,
                answer.button == QMessageBox::Cancel && seen.back().isMessageBox
                    ? Answer::press(QMessageBox::Ok)
                    : answer);
    });
    poll.start();
    // The timer fires only while the action runs an event loop, so a window that outlives the
    // action is not answered.
    action();
    poll.stop();
    return seen;
}

} // namespace quorvane::test
