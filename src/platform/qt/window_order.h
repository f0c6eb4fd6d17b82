#pragma once

class QWidget;

namespace quorvane {

// Puts a shown window above all ordinary windows, or back among them, in place: it is not
// hidden, moved, resized or activated.
void setStaysOnTop(QWidget *window, bool onTop);

// Keeps a window without a parent off the taskbar. Call before the window is first shown.
void setSkipsTaskbar(QWidget *window);

} // namespace quorvane
