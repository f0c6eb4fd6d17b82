// Writes the program's icon as a picture file: a PNG for a Linux desktop's icon theme, an ICO
// for the Windows program's resources. The output name's suffix says which.
#include <QImage>

#include <cstdio>

namespace {
#include "quorvane_icon.xpm"
} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icon_file OUTPUT.png|OUTPUT.ico\n");
        return 2;
    }
    const QImage icon(quorvaneIconXpm);
    // The ICO writer is one of Qt's image-format plugins.
    if (icon.isNull() || !icon.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "make_icon_file: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
