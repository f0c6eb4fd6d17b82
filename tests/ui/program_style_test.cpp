/*
 * Renders the same group box once with Fusion and once with ProgramStyle and compares the two
 * images, so any difference in a frame, title or check mark fails the test.
 */
#include "main_window/program_style.h"

#include <QGroupBox>
#include <QImage>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include <memory>

namespace quorvane {
namespace {

// The box does not take ownership of the style, so the caller must keep it alive during the call.
// The box is never shown, since grab renders it without a visible window.
QImage drawnFrame(QStyle *style, const QString &title, QSize size, bool checkable)
{
    QGroupBox box(title);
    box.setStyle(style);
    box.setCheckable(checkable);
    box.resize(size);
    return box.grab().toImage();
}

// The frame drawn without reading Fusion's picture file is, pixel for pixel, the one Fusion
// draws from it, whatever the title and size.
TEST(ProgramStyleTest, FramesAreDrawnAsFusionDrawsThem)
{
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_TRUE(fusion);
    ProgramStyle ours(QStringLiteral("Fusion"));
    const struct
    {
        const char *title;
        QSize size;
        bool checkable;
    } cases[] = {
        {"函数列表", {153, 325}, false}, {"相关信息", {609, 113}, false}, {"A", {12, 12}, false},
        {"", {200, 100}, false},         {"函数列表", {153, 325}, true},
    };
    for (const auto &c : cases) {
        const QString title = QString::fromUtf8(c.title);
        const QImage expected = drawnFrame(fusion.get(), title, c.size, c.checkable);
        const QImage drawn = drawnFrame(&ours, title, c.size, c.checkable);
        // Checked first, so that a difference in size is not reported as a difference in drawing.
        ASSERT_EQ(drawn.size(), expected.size()) << c.title;
        EXPECT_TRUE(drawn == expected)
            << c.title << " " << c.size.width() << "x" << c.size.height();
    }
}

} // namespace
} // namespace quorvane
