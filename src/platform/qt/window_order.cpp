#include "window_order.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace quorvane {
namespace {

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

} // namespace quorvane
