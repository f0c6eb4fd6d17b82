// Loaded into the real program as a Qt plugin: once the main window is on the screen, it
// writes the caption that Windows holds for it and the names in its command list to
// probe-report.txt beside the program, then closes the window as a user would.
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QGenericPlugin>
#include <QListWidget>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <windows.h>

namespace {

class Probe : public QObject
{
public:
    Probe()
    {
        connect(&m_timer, &QTimer::timeout, this, &Probe::look);
        m_timer.start(50);
    }

private:
    void look()
    {
        QWidget *window = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("Form1"))
                window = widget;
        const bool shown = window && window->isVisible() && window->windowHandle()
            && window->windowHandle()->isExposed()
            && IsWindowVisible(reinterpret_cast<HWND>(window->winId()));
        if (!shown) {
            if (m_deadline.hasExpired())
                QCoreApplication::exit(3);
            return;
        }
        m_timer.stop();
        wchar_t caption[256] = {};
        GetWindowTextW(reinterpret_cast<HWND>(window->winId()), caption, 256);
        QString report = QStringLiteral("caption=") + QString::fromWCharArray(caption) + u'\n';
        if (auto *list = window->findChild<QListWidget *>(QStringLiteral("List1")))
            for (int row = 0; row < list->count(); ++row)
                report += QStringLiteral("name=") + list->item(row)->text() + u'\n';
        QFile file(QCoreApplication::applicationDirPath() + QStringLiteral("/probe-report.txt"));
        if (!file.open(QIODevice::WriteOnly) || file.write(report.toUtf8()) < 0)
            QCoreApplication::exit(4);
        file.close();
        window->close();
    }

    QTimer m_timer;
    QDeadlineTimer m_deadline {60000};
};

} // namespace

class ProgramProbePlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "program_probe.json")

public:
    QObject *create(const QString &, const QString &) override { return new Probe; }
};

#include "program_probe.moc"
