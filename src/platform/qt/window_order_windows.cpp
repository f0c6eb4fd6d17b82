#include "window_order.h"

#include <QGuiApplication>
#include <QWidget>

#include <windows.h>

namespace quorvane {
namespace {

// The taskbar shows unowned windows only; a hidden owner keeps the caption and frame as
// they are, where a tool window would get a small caption.
HWND hiddenOwner()
{
    static const HWND owner = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                              nullptr, GetModuleHandleW(nullptr), nullptr);
    return owner;
}

} // namespace

void setSkipsTaskbar(QWidget *window)
{
    if (QGuiApplication::platformName() != QLatin1String("windows"))
        return;
    const HWND owner = hiddenOwner();
    if (!owner)
        return;
    const auto handle = reinterpret_cast<HWND>(window->winId());
    const LONG_PTR exStyle = GetWindowLongPtrW(handle, GWL_EXSTYLE);
    SetWindowLongPtrW(handle, GWL_EXSTYLE, exStyle & ~LONG_PTR(WS_EX_APPWINDOW));
    SetWindowLongPtrW(handle, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
}

} // namespace quorvane
