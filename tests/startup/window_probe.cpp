// Loaded into the real program as a Qt plugin: once the main window is shown, it selects MOV
// and writes the menus' and frames' captions and the details pane's text to window-report.txt
// in QUORVANE_PROBE_MARKS, with a picture of the window beside it, and closes the window.
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGenericPlugin>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWidget>

namespace {

// Polls for the main window and, once it is there with its list, does all its work in one pass of
// look().
class Probe : public QObject
{
public:
    Probe()
    {
        connect(&m_timer, &QTimer::timeout, this, &Probe::look);
        // The window need not exist when the probe is created, so it is looked for every 50 ms.
        m_timer.start(50);
    }

private:
    void look()
    {
        QWidget *window = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("Form1") && widget->isVisible())
                window = widget;
        // A visible window without its list counts as not ready and is tried again.
        auto *list = window ? window->findChild<QListWidget *>(QStringLiteral("List1")) : nullptr;
        if (!list) {
            // After 60 seconds without a window the program ends with status 3, so a failed start
            // does not hang the test.
            if (m_deadline.hasExpired())
                QCoreApplication::exit(3);
            return;
        }
        // Stopped before the work begins, so that events handled during it cannot start a second
        // report.
        m_timer.stop();
        const auto mov = list->findItems(QStringLiteral("MOV"), Qt::MatchExactly);
        // If the list has no exact MOV entry, the selection stays as it was and the details line
        // shows that.
        if (!mov.isEmpty())
            list->setCurrentItem(mov.front());
        QString report;
        // A name that is not found adds no line, so a missing menu, action or frame appears as a
        // gap in the report.
        for (const char *name : {"file", "other", "explame", "help"})
            if (auto *menu = window->findChild<QMenu *>(QString::fromLatin1(name)))
                report += QStringLiteral("menu=") + menu->title() + u'\n';
        for (const char *name : {"new", "open", "save", "exit", "ontop", "add", "about"})
            if (auto *action = window->findChild<QAction *>(QString::fromLatin1(name)))
                report += QStringLiteral("action=") + action->text() + u'\n';
        for (const char *name : {"Frame1", "Frame2"})
            if (auto *frame = window->findChild<QGroupBox *>(QString::fromLatin1(name)))
                report += QStringLiteral("frame=") + frame->title() + u'\n';
        // Line breaks become "|", which keeps the details on one line like the other records.
        if (auto *details = window->findChild<QPlainTextEdit *>(QStringLiteral("Text1")))
            report += QStringLiteral("details=")
                + details->toPlainText().replace(u'\n', QStringLiteral("|")) + u'\n';
        const QDir marks(qEnvironmentVariable("QUORVANE_PROBE_MARKS"));
        window->grab().save(marks.filePath(QStringLiteral("window.png")));
        QFile file(marks.filePath(QStringLiteral("window-report.txt")));
        // Failing to open or write the report asks for status 4.
        if (!file.open(QIODevice::WriteOnly) || file.write(report.toUtf8()) < 0)
            QCoreApplication::exit(4);
        file.close();
        window->close();
    }

    QTimer m_timer;
    // Starts counting when the probe is constructed.
    QDeadlineTimer m_deadline {60000};
};

} // namespace

class WindowProbePlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "window_probe.json")

public:
    // Both arguments are ignored: whatever key is asked for, the result is a Probe whose timer is
    // already running.
    QObject *create(const QString &, const QString &) override { return new Probe; }
};

#include "window_probe.moc"
