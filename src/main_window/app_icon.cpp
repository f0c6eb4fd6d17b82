/*
 * Builds the program's icon from picture data compiled into the program.
 */
#include "app_icon.h"

#include <QPixmap>

namespace quorvane {
namespace {
#include "quorvane_icon.xpm"
} // namespace

QIcon appIcon()
{
    return QIcon(QPixmap(quorvaneIconXpm));
}

} // namespace quorvane
