// Runs against a real X server with a window manager, which this program starts on a free
// display and ends again by process id.
#include "core/temp_folder.h"
#include "main_window/main_window.h"
#include "platform/qt/translations.h"

#include <QAction>
#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvane {
namespace {

pid_t start(const std::vector<std::string> &command)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char *> argv;
        for (const auto &arg : command)
            argv.push_back(const_cast<char *>(arg.c_str()));
        argv.push_back(nullptr);
        ::freopen("/dev/null", "w", stderr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

void stop(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

QString xprop(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xprop"), arguments);
    process.waitForFinished(5000);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

QString windowState(QWidget *window)
{
    return xprop(
        {QStringLiteral("-id"), QString::number(window->winId()), QStringLiteral("_NET_WM_STATE")});
}

QString activeWindow()
{
    return xprop({QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
}

// Waits for the window manager to act on a request, or for the deadline.
bool waitFor(const std::function<bool()> &done)
{
    for (int i = 0; i < 100; ++i) {
        if (done())
            return true;
        QTest::qWait(20);
    }
    return done();
}

const QString above = QStringLiteral("_NET_WM_STATE_ABOVE");

TEST(WindowManager, AlwaysOnTopTogglesInPlace)
{
    test::TempFolder folder;
    test::writeBytes(folder / "Chinese.lst", "[total]\r\ncmdtotal=0\r\n[commands]\r\n0=MOV\r\n");
    MainWindow window(folder.path());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::qWait(200);
    QAction *onTop = window.findChild<QAction *>(QStringLiteral("ontop"));
    ASSERT_EQ(onTop->text(), "总在最前(&O)");
    EXPECT_FALSE(windowState(&window).contains(above)) << "every run starts in the ordinary order";

    const WId id = window.winId();
    const QRect place = window.frameGeometry();
    const QString active = activeWindow();
    int visibilityChanges = 0;
    QObject::connect(window.windowHandle(), &QWindow::visibleChanged, [&] { ++visibilityChanges; });

    onTop->trigger();
    EXPECT_EQ(onTop->text(), "取消置顶(&C)");
    EXPECT_TRUE(waitFor([&] { return windowState(&window).contains(above); }))
        << windowState(&window).toStdString();
    QTest::qWait(200);
    EXPECT_EQ(window.winId(), id) << "the window is not re-created";
    EXPECT_EQ(window.frameGeometry(), place);
    EXPECT_EQ(activeWindow(), active);
    EXPECT_EQ(visibilityChanges, 0) << "never hidden and shown again";

    window.findChild<QAction *>(QStringLiteral("add"))->trigger();
    window.findChild<QAction *>(QStringLiteral("about"))->trigger();
    QTest::qWait(300);
    for (QWidget *other : QApplication::topLevelWidgets()) {
        const QString name = other->objectName();
        if (name != QLatin1String("Form3") && name != QLatin1String("about1"))
            continue;
        const QString state = windowState(other);
        EXPECT_FALSE(state.contains(above)) << name.toStdString();
        EXPECT_EQ(state.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")),
                  name == QLatin1String("about1"))
            << name.toStdString() << ": " << state.toStdString();
    }
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QString activeAgain = activeWindow();

    onTop->trigger();
    EXPECT_EQ(onTop->text(), "总在最前(&O)");
    EXPECT_TRUE(waitFor([&] { return !windowState(&window).contains(above); }));
    QTest::qWait(200);
    EXPECT_EQ(window.winId(), id);
    EXPECT_EQ(window.frameGeometry(), place);
    EXPECT_EQ(activeWindow(), activeAgain);
    EXPECT_EQ(visibilityChanges, 0);
}

} // namespace
} // namespace quorvane

int main(int argc, char **argv)
{
    int display = 90;
    while (std::filesystem::exists("/tmp/.X" + std::to_string(display) + "-lock"))
        ++display;
    const std::string name = ":" + std::to_string(display);
    const pid_t server
        = quorvane::start({"Xvfb", name, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
    for (int i = 0; i < 250 && !std::filesystem::exists(socket); ++i)
        ::usleep(20000);
    ::setenv("DISPLAY", name.c_str(), 1);
    const pid_t manager = quorvane::start({"openbox"});
    // The manager is ready once it has announced itself on the root window.
    for (int i = 0; i < 250; ++i) {
        if (quorvane::xprop({QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                .contains(QStringLiteral("window id")))
            break;
        ::usleep(20000);
    }

    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("QT_QPA_PLATFORM", "xcb");
    int result = 1;
    {
        QApplication application(argc, argv);
        quorvane::installChineseTranslations(application);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    quorvane::stop(manager);
    quorvane::stop(server);
    return result;
}
