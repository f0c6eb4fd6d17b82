#pragma once

#include <QPixmap>
#include <QProxyStyle>

namespace quorvane {

// The platform's style, without the picture files it would read while the main window is
// built and first painted: reading any picture file loads every image-format plugin to ask
// which of them reads it.
class ProgramStyle : public QProxyStyle
{
public:
    explicit ProgramStyle(const QString &base);

    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option,
                       const QWidget *widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override;

private:
    const QPixmap &groupFrame() const;

    bool m_fusion = false;
    mutable QPixmap m_groupFrame;
};

} // namespace quorvane
