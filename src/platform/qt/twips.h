#pragma once

#include <QRect>

namespace quorvane {

// Layouts are given in twips; 15 twips make one device-independent pixel, which Qt scales
// to the screen's resolution.
constexpr int twips(int value)
{
    return (value * 2 + 15) / 30;
}

constexpr QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twips(left), twips(top), twips(width), twips(height));
}

} // namespace quorvane
