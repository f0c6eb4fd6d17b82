#pragma once

#include <QColor>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace quorvane::test {

// Contrast ratio as the accessibility guidelines define it, 1 to 21; written here on its own,
// so that the styles are measured by a rule they do not share.
inline double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF())
            + 0.0722 * channel(c.blueF());
    };
    const double x = luminance(a) + 0.05;
    const double y = luminance(b) + 0.05;
    return std::max(x, y) / std::min(x, y);
}

// A dark theme's colours, as a desktop set to one gives them.
inline QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    palette.setColor(QPalette::Window, QColor(0x2d, 0x2d, 0x2d));
    palette.setColor(QPalette::Text, QColor(0xdc, 0xdc, 0xdc));
    palette.setColor(QPalette::WindowText, QColor(0xdc, 0xdc, 0xdc));
    return palette;
}

} // namespace quorvane::test
