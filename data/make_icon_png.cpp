// Renders the program's icon as a PNG file for the desktop's icon theme.
#include <QImage>

#include <cstdio>

namespace {
#include "quorvane_icon.xpm"
} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icon_png OUTPUT.png\n");
        return 2;
    }
    const QImage icon(quorvaneIconXpm);
    if (icon.isNull() || !icon.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "make_icon_png: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
