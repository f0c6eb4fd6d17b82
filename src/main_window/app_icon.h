#pragma once

#include <QIcon>

namespace quorvane {

// The program's one icon, 32 x 32 in 16 colours; the other windows take it from the main one.
QIcon appIcon();

} // namespace quorvane
