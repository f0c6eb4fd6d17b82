// The programs the start-up benchmark times: the real main window on the shipped catalogue
// (QUORVANE_REAL_WINDOW), a bare window of the same size, and that bare window with one
// Chinese label (QUORVANE_TEXT_WINDOW), which pays what any window showing text pays for
// the font database. Each ends as soon as its window is exposed or, given --settled, once its
// window has been painted and the timers that start-up arms have run: the program as its user
// first sees it.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <unistd.h>

#ifdef QUORVANE_REAL_WINDOW
#include "main_window/main_window.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/translations.h"
#endif

namespace {

// Longer than any timer of start-up (the editor checks a script 200 ms after a change).
constexpr int settleMs = 500;

class QuitWhenExposed : public QObject
{
public:
    explicit QuitWhenExposed(bool settle)
        : m_settle(settle)
    { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Expose || !static_cast<QWindow *>(watched)->isExposed())
            return false;
        // Ends at once: quitting would also time the close sequence and the teardown.
        if (!m_settle)
            ::_exit(0);
        // The expose paints the window before this timer can run.
        QTimer::singleShot(settleMs, [] { ::_exit(0); });
        return false;
    }

private:
    const bool m_settle;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
#ifdef QUORVANE_REAL_WINDOW
    quorvane::installChineseTranslations(application);
    quorvane::MainWindow window(quorvane::toPath(QCoreApplication::applicationDirPath()));
#else
    QWidget window;
    window.setFixedSize(624, 455);
#ifdef QUORVANE_TEXT_WINDOW
    QLabel label(QStringLiteral("函数列表"), &window);
#endif
#endif
    QuitWhenExposed quit(QCoreApplication::arguments().contains(QStringLiteral("--settled")));
    window.winId();
    window.windowHandle()->installEventFilter(&quit);
    window.show();
    return QApplication::exec();
}
