#include "message_answers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

namespace quorvane::test {

std::vector<SeenMessage> answerMessageBoxes(const std::function<void()> &action,
                                            std::vector<QMessageBox::StandardButton> answers)
{
    std::vector<SeenMessage> seen;
    QElapsedTimer sinceLastAnswer;
    sinceLastAnswer.start();
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            sinceLastAnswer.restart();
            return;
        }
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box) {
            if (sinceLastAnswer.elapsed() > 10000) {
                SeenMessage timedOut;
                timedOut.title = QStringLiteral("<timeout>");
                timedOut.text = modal->windowTitle();
                seen.push_back(timedOut);
                modal->close();
            }
            return;
        }
        if (!box->isVisible())
            return;
        SeenMessage message;
        message.title = box->windowTitle();
        message.text = box->text();
        message.icon = box->icon();
        message.buttons = box->standardButtons();
        message.defaultButton = box->standardButton(box->defaultButton());
        message.modality = box->windowModality();
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->objectName() == QLatin1String("Form1"))
                message.mainWindowVisible = window->isVisible();
        }
        seen.push_back(message);
        const auto answer
            = seen.size() <= answers.size() ? answers[seen.size() - 1] : QMessageBox::Ok;
        if (QAbstractButton *button = box->button(answer))
            button->click();
        else
            box->close();
        sinceLastAnswer.restart();
    });
    poll.start();
    action();
    poll.stop();
    return seen;
}

} // namespace quorvane::test
