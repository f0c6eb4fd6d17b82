// Loaded into the real program as a Qt plugin while strace watches which files it opens:
// once the main window has been painted and has settled, it opens the file "window-painted"
// in QUORVANE_PROBE_MARKS; then it opens the about box and, once that has been painted, the
// file "about-painted", and ends the program. The trace between the marks shows what each
// step opened.
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGenericPlugin>
#include <QTimer>
#include <QWidget>

namespace {

// Long enough for the timers a start-up arms (the editor's check waits 200 ms).
constexpr int settleMs = 500;

class Probe : public QObject
{
public:
    Probe()
    {
        qApp->installEventFilter(this);
        QTimer::singleShot(60000, this, [] { QCoreApplication::exit(3); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        const QString name = watched->objectName();
        if (m_step == Step::Starting && name == QLatin1String("Frame2")) {
            m_step = Step::WindowPainted;
            QTimer::singleShot(settleMs, this, &Probe::openAboutBox);
        } else if (m_step == Step::AboutOpened && name == QLatin1String("Image1")) {
            m_step = Step::AboutPainted;
            QTimer::singleShot(0, this, [] {
                mark("about-painted");
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    enum class Step { Starting, WindowPainted, AboutOpened, AboutPainted };

    static void mark(const char *name)
    {
        QFile file(
            QDir(qEnvironmentVariable("QUORVANE_PROBE_MARKS")).filePath(QString::fromLatin1(name)));
        if (!file.open(QIODevice::WriteOnly))
            QCoreApplication::exit(4);
    }

    void openAboutBox()
    {
        mark("window-painted");
        QAction *about = nullptr;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->objectName() == QLatin1String("Form1"))
                about = window->findChild<QAction *>(QStringLiteral("about"));
        if (!about) {
            QCoreApplication::exit(5);
            return;
        }
        m_step = Step::AboutOpened;
        about->trigger();
    }

    Step m_step = Step::Starting;
};

} // namespace

class StartupProbePlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "startup_probe.json")

public:
    QObject *create(const QString &, const QString &) override { return new Probe; }
};

#include "startup_probe.moc"
