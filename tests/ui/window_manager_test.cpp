// Runs against a real X server with a window manager, which this program starts (the server
// picks a free display itself) and ends again by process id.
#include "core/temp_folder.h"
#include "main_window/main_window.h"
#include "platform/qt/translations.h"

#include <QAction>
#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvane {
namespace {

// Returns as soon as the child exists, not when its program is ready, so main() polls for that. A
// failed fork comes back as -1, which stop() passes over; a program that cannot be run shows only
// as a child that exits with 127.
pid_t start(const std::vector<std::string> &command)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        // execvp() takes mutable pointers ended by a null one. They point into the child's own
        // copy of command, so nothing of the parent is touched.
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
    // kill() with 0 or -1 would signal a whole process group or every process within reach, so a
    // failed fork must not get that far.
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    // Waiting reaps the child and makes sure it has ended before the caller goes on.
    int status = 0;
    ::waitpid(pid, &status, 0);
}

// Asks the X server from another process, so the answer is what the server holds and not what Qt
// believes. Blocks without an event loop, which lets main() use it before QApplication exists. If
// xprop cannot start, the result is empty.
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
    return QTest::qWaitFor(done, 5000);
}

// Once the window manager has framed a window, Qt knows its frame.
bool framed(QWidget *window)
{
    return waitFor([window] { return window->frameGeometry() != window->geometry(); });
}

// Measures the frame against the area the manager leaves free. QRect::center() rounds to whole
// pixels: in a width of 1280 a frame 641 wide would need x = 319.5, so it sits at 319 or 320 and
// its centre is off by 0 or 1.
bool centredOnScreen(QWidget *window)
{
    const QRect area = window->screen()->availableGeometry();
    const QPoint offset = window->frameGeometry().center() - area.center();
    return std::abs(offset.x()) <= 1 && std::abs(offset.y()) <= 1;
}

// Searches the whole application, so it finds windows that the actions open without handing out a
// pointer. Hidden ones are passed over; a minimised one still counts as visible to Qt.
QWidget *topLevel(const char *name)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String(name) && window->isVisible())
            return window;
    }
    return nullptr;
}

// The X window's ICCCM state: 1 normal, 3 iconic.
QString wmState(QWidget *window)
{
    return xprop(
        {QStringLiteral("-id"), QString::number(window->winId()), QStringLiteral("WM_STATE")});
}

const QString above = QStringLiteral("_NET_WM_STATE_ABOVE");

// Switches the state on and off and checks that only the stacking changes. Id, frame and active
// window are noted beforehand and compared after each switch.
TEST(WindowManager, AlwaysOnTopTogglesInPlace)
{
    test::TempFolder folder;
    test::writeBytes(folder / "Chinese.lst", "[total]\r\ncmdtotal=0\r\n[commands]\r\n0=MOV\r\n");
    MainWindow window(folder.path());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(framed(&window));
    QAction *onTop = window.findChild<QAction *>(QStringLiteral("ontop"));
    // The text names what the next trigger will do, so it changes along with the state.
    ASSERT_EQ(onTop->text(), "总在最前(&O)");
    EXPECT_FALSE(windowState(&window).contains(above)) << "every run starts in the ordinary order";

    // QWidget::setWindowFlags() hides a visible window and may re-create the native one. The id
    // and the visibility count below would give that away.
    const WId id = window.winId();
    const QRect place = window.frameGeometry();
    const QString active = activeWindow();
    int visibilityChanges = 0;
    QObject::connect(window.windowHandle(), &QWindow::visibleChanged, [&] { ++visibilityChanges; });

    onTop->trigger();
    EXPECT_EQ(onTop->text(), "取消置顶(&C)");
    // The manager sets the state some time after the request, hence the polling. The comparisons
    // follow it, so they see the window after the change.
    EXPECT_TRUE(waitFor([&] { return windowState(&window).contains(above); }))
        << windowState(&window).toStdString();
    EXPECT_EQ(window.winId(), id) << "the window is not re-created";
    EXPECT_EQ(window.frameGeometry(), place);
    EXPECT_EQ(activeWindow(), active);
    EXPECT_EQ(visibilityChanges, 0) << "never hidden and shown again";

    // Opened while the main window is on top, to show that the state does not spread to them.
    window.findChild<QAction *>(QStringLiteral("add"))->trigger();
    window.findChild<QAction *>(QStringLiteral("about"))->trigger();
    for (const char *name : {"Form3", "about1"}) {
        QWidget *other = topLevel(name);
        ASSERT_TRUE(other) << name;
        ASSERT_TRUE(framed(other)) << name;
        const QString state = windowState(other);
        EXPECT_FALSE(state.contains(above)) << name;
        // Both sides are booleans: about1 must stay off the taskbar, while Form3 must not ask for
        // that.
        EXPECT_EQ(state.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")),
                  std::string_view(name) == "about1")
            << name << ": " << state.toStdString();
    }
    // The about box asked for the focus last; once it has it, the main window asks again.
    ASSERT_TRUE(QTest::qWaitForWindowActive(topLevel("about1")));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Noted afresh because the focus has been to the about box and back since the first value.
    const QString activeAgain = activeWindow();

    onTop->trigger();
    EXPECT_EQ(onTop->text(), "总在最前(&O)");
    EXPECT_TRUE(waitFor([&] { return !windowState(&window).contains(above); }));
    EXPECT_EQ(window.winId(), id);
    EXPECT_EQ(window.frameGeometry(), place);
    EXPECT_EQ(activeWindow(), activeAgain);
    EXPECT_EQ(visibilityChanges, 0);
}

TEST(WindowManager, WholeFramesAreCentred)
{
    test::TempFolder folder;
    test::writeBytes(folder / "Chinese.lst", "[total]\r\ncmdtotal=0\r\n[commands]\r\n0=MOV\r\n");
    MainWindow window(folder.path());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Until the frame is known, frameGeometry() equals the bare window, and centring that alone
    // would pass the check below.
    ASSERT_TRUE(framed(&window));
    EXPECT_TRUE(waitFor([&] { return centredOnScreen(&window); }))
        << "frame " << window.frameGeometry().x() << "," << window.frameGeometry().y();

    window.findChild<QAction *>(QStringLiteral("add"))->trigger();
    QWidget *dialog = topLevel("Form3");
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(framed(dialog));
    EXPECT_TRUE(waitFor([&] { return centredOnScreen(dialog); }));
    // A dialog without a parent would outlive the test, and topLevel("Form3") in a later test
    // could then find this one.
    delete dialog;
}

TEST(WindowManager, MinimisedDialogIsRestoredWhenChosenAgain)
{
    test::TempFolder folder;
    test::writeBytes(folder / "Chinese.lst", "[total]\r\ncmdtotal=0\r\n[commands]\r\n0=MOV\r\n");
    MainWindow window(folder.path());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QAction *add = window.findChild<QAction *>(QStringLiteral("add"));
    add->trigger();
    QWidget *dialog = topLevel("Form3");
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    dialog->showMinimized();
    // Iconic has to be seen first; otherwise the wait for Normal below could be met by the state
    // from before the request took effect.
    ASSERT_TRUE(waitFor([&] { return wmState(dialog).contains(QStringLiteral("Iconic")); }))
        << wmState(dialog).toStdString();

    add->trigger();
    EXPECT_TRUE(waitFor([&] { return wmState(dialog).contains(QStringLiteral("Normal")); }))
        << wmState(dialog).toStdString();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
    // The same pointer shows that the open dialog was brought back, not replaced by a second one.
    EXPECT_EQ(topLevel("Form3"), dialog);
    delete dialog;
}

} // namespace
} // namespace quorvane

int main(int argc, char **argv)
{
    // The server writes the display it chose to the pipe once it accepts connections.
    int ready[2];
    if (::pipe(ready) != 0)
        return 1;
    // The server inherits the write end. Ours is closed right afterwards, so a server that dies
    // gives end of file at once, not a wait for the whole timeout.
    const pid_t server = quorvane::start({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen",
                                          "0", "1280x1024x24", "-nolisten", "tcp"});
    ::close(ready[1]);
    std::string display;
    pollfd wait {ready[0], POLLIN, 0};
    char c = 0;
    // The 10 s apply to each byte. "99" and a newline give ":99" below; a timeout, an error or end
    // of file leaves what has arrived so far.
    while (::poll(&wait, 1, 10000) == 1 && ::read(ready[0], &c, 1) == 1 && c != '\n')
        display += c;
    ::close(ready[0]);
    if (display.empty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        quorvane::stop(server);
        return 1;
    }
    const std::string name = ":" + display;
    ::setenv("DISPLAY", name.c_str(), 1);
    // Started after DISPLAY is set, since the child takes it from this environment.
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
    // The tests ask about X windows, so Qt must not choose another platform from the environment.
    qputenv("QT_QPA_PLATFORM", "xcb");
    int result = 1;
    {
        // The inner scope closes the application's connection before the server is stopped.
        QApplication application(argc, argv);
        quorvane::installChineseTranslations(application);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    quorvane::stop(manager);
    quorvane::stop(server);
    return result;
}
