#include "window_order.h"

#include <QWidget>
#include <QWindow>

namespace quorvane {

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
