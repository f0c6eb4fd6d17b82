#pragma once

class QWidget;

namespace quorvane {

// Puts a shown window above all ordinary windows, or back among them, in place: it is not
// hidden, moved, resized or activated.
void setStaysOnTop(QWidget *window, bool onTop);

// Places a window that is not shown yet so that its whole frame, title bar included, stands
// in the middle of its screen. The frame is known only once the window manager has framed
// the window: until then another framed window of the program stands in for it, and the
// window is placed again when its own frame is known, unless it has been moved meanwhile.
void centreOnScreen(QWidget *window);

// Keeps a window without a parent off the taskbar. Call before the window is first shown.
void setSkipsTaskbar(QWidget *window);

} // namespace quorvane
