#include "program_style.h"

#include <QGroupBox>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>
#include <qdrawutil.h>

#include <algorithm>
#include <functional>
#include <optional>

#ifdef QUORVANE_FUSION_GROUP_FRAME
#include "fusion_group_frame.h"
#endif

namespace quorvane {
namespace {

// Draws an icon from the one that load() gives, loaded when it is first drawn.
class DeferredIconEngine : public QIconEngine
{
public:
    explicit DeferredIconEngine(std::function<QIcon()> load)
        : m_load(std::move(load))
    { }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QIconEngine *clone() const override { return new DeferredIconEngine(*this); }

private:
    const QIcon &icon()
    {
        if (!m_icon)
            m_icon = m_load();
        return *m_icon;
    }

    std::function<QIcon()> m_load;
    std::optional<QIcon> m_icon;
};

} // namespace

ProgramStyle::ProgramStyle(const QString &base)
    : QProxyStyle(base)
    , m_fusion(baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0)
{ }

// The menu bar asks for its overflow button's icon when it is built. The fixed window never
// shows that button, so its icon is loaded only if it is ever drawn.
QIcon ProgramStyle::standardIcon(StandardPixmap icon, const QStyleOption *option,
                                 const QWidget *widget) const
{
    if (icon != SP_ToolBarHorizontalExtensionButton)
        return QProxyStyle::standardIcon(icon, option, widget);
    const QPointer<QStyle> base = baseStyle();
    return QIcon(
        new DeferredIconEngine([base, icon] { return base ? base->standardIcon(icon) : QIcon(); }));
}

// Fusion draws a titled frame from a PNG file that it reads at the frame's first paint. The
// same picture, taken from Qt when the program was built, is drawn here as Fusion draws it:
// below the title, stretched between its six-pixel borders.
void ProgramStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                 QPainter *painter, const QWidget *widget) const
{
    const auto *box = qobject_cast<const QGroupBox *>(widget);
    if (element == PE_FrameGroupBox && m_fusion && box && !box->title().isEmpty()
        && !groupFrame().isNull()) {
        const int titleHeight =
            std::max(pixelMetric(PM_ExclusiveIndicatorHeight), option->fontMetrics.height());
        constexpr int titleGap = 3;
        qDrawBorderPixmap(painter, option->rect.adjusted(0, titleHeight + titleGap, 0, 0),
                          QMargins(6, 6, 6, 6), groupFrame());
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

const QPixmap &ProgramStyle::groupFrame() const
{
#ifdef QUORVANE_FUSION_GROUP_FRAME
    if (m_groupFrame.isNull()) {
        const QImage picture(reinterpret_cast<const uchar *>(fusionGroupFramePixels),
                             fusionGroupFrameWidth, fusionGroupFrameHeight,
                             fusionGroupFrameWidth * 4, QImage::Format_ARGB32_Premultiplied);
        m_groupFrame = QPixmap::fromImage(picture);
    }
#endif
    return m_groupFrame;
}

} // namespace quorvane
