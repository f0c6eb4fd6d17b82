// Writes the picture from which Qt's Fusion style draws a titled frame as a C++ header, so
// that the program can draw that frame without reading a PNG file while it starts.
#include <QFile>
#include <QImage>
#include <QStyle>
#include <QStyleFactory>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_group_frame OUTPUT.h\n");
        return 2;
    }
    // The picture is one of Qt Widgets' own resources, there wherever Fusion is.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    const QImage picture =
        QImage(QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png"))
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (!fusion || picture.isNull()) {
        std::fprintf(stderr, "make_group_frame: this Qt has no Fusion frame picture\n");
        return 1;
    }
    QByteArray text =
        "// Written by make_group_frame: Qt's Fusion frame picture, premultiplied ARGB.\n"
        "#pragma once\n\n#include <cstdint>\n\nnamespace quorvane {\n\n";
    text += "constexpr int fusionGroupFrameWidth = " + QByteArray::number(picture.width()) + ";\n";
    text +=
        "constexpr int fusionGroupFrameHeight = " + QByteArray::number(picture.height()) + ";\n";
    text += "constexpr std::uint32_t fusionGroupFramePixels[] = {";
    for (int y = 0; y < picture.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            text += (x % 8 == 0) ? "\n    " : " ";
            text += "0x" + QByteArray::number(line[x], 16).rightJustified(8, '0') + ',';
        }
    }
    text += "\n};\n\n} // namespace quorvane\n";
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.flush()) {
        std::fprintf(stderr, "make_group_frame: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
