#include "window_order.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

namespace quorvane {
namespace {

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(qstrlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

QMargins frameOfAnotherWindow(const QWidget *window)
{
    for (const QWidget *other : QApplication::topLevelWidgets()) {
        if (other != window && other->isVisible() && other->windowHandle()) {
            const QMargins frame = other->windowHandle()->frameMargins();
            if (!frame.isNull())
                return frame;
        }
    }
    return {};
}

// Where the frame's top-left corner goes for a frame of these margins.
QPoint centredFramePlace(const QWidget *window, const QMargins &frame)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return window->pos();
    const QRect area = screen->availableGeometry();
    const QSize outer = window->size().grownBy(frame);
    return area.topLeft()
        + QPoint((area.width() - outer.width()) / 2, (area.height() - outer.height()) / 2);
}

// Places the window once more when its own frame becomes known.
class FrameWatch : public QObject
{
public:
    FrameWatch(QWidget *window, QPoint place, QMargins assumed)
        : QObject(window)
        , m_window(window)
        , m_place(place)
        , m_assumed(assumed)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Asking for the frame costs a round trip to the X server: not before the window is
        // on the screen, where the window manager has framed it.
        const bool movedOrPainted = event->type() == QEvent::Move || event->type() == QEvent::Paint;
        QWindow *handle = m_window->windowHandle();
        if (watched != m_window || !movedOrPainted || !handle || !handle->isExposed())
            return false;
        const QMargins frame = handle->frameMargins();
        if (m_window->pos() != m_place) {
            deleteLater(); // moved by someone else
        } else if (!frame.isNull()) {
            if (frame != m_assumed)
                m_window->move(centredFramePlace(m_window, frame));
            deleteLater();
        }
        return false;
    }

private:
    QWidget *m_window;
    QPoint m_place;
    QMargins m_assumed;
};

} // namespace

void centreOnScreen(QWidget *window)
{
    const QMargins assumed = frameOfAnotherWindow(window);
    const QPoint place = centredFramePlace(window, assumed);
    // Before the window exists, a move places its frame.
    window->move(place);
    new FrameWatch(window, place, assumed);
}

void setStaysOnTop(QWidget *window, bool onTop)
{
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    // QWidget::setWindowFlags would hide and re-create the window; the handle changes the
    // state of the mapped window instead.
    if (QWindow *handle = window->windowHandle())
        handle->setFlags(flags);
    window->overrideWindowFlags(flags);
}

void setSkipsTaskbar(QWidget *window)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    // Qt keeps the states it finds on the window when it maps it.
    const xcb_atom_t state = internAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE)
        return;
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 1,
                        &skipTaskbar);
    xcb_flush(connection);
}

} // namespace quorvane
