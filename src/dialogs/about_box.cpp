/*
 * Builds a fixed-size window with a picture, rows of labels, a forum link and a close button, all
 * placed by twips without a layout. The link's colour follows the pointer through move events
 * alone: LinkLabel accepts the moves over itself and emits hovered, which turns it blue, and a
 * move that reaches the box turns it black again. A left click released on the link emits clicked,
 * which leads to openForum.
 */
#include "about_box.h"

#include "about_settings.h"
#include "platform/qt/message_box.h"
#include "platform/qt/twips.h"
#include "platform/qt/window_order.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include <optional>

namespace quorvane {
namespace {

// The palette has no scroll-bar colour. On a light window, grey 192 leaves what the
// standard scroll-bar grey leaves on the standard face; a dark window gets its shadow
// colour, so that the line stays visible there too.
QColor separatorColour(const QPalette &palette)
{
    // Lightness runs from 0 to 255 and is split in the middle: a window of 240 gets grey 192, one
    // of 45 the shadow colour.
    const QColor window = palette.color(QPalette::Window);
    return window.lightness() >= 128 ? QColor(192, 192, 192) : palette.color(QPalette::Shadow);
}

// Line1: one pixel of that colour, ANDed with what lies beneath.
class SeparatorLine : public QWidget
{
public:
    SeparatorLine(QWidget *parent, QPoint from, int length)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("Line1"));
        setGeometry(from.x(), from.y(), length, 1);
        // The line takes no mouse input: moving over it is moving over the background.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The AND works on each colour channel: 192 (11000000) over 240 (11110000) leaves 192.
        painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        painter.fillRect(rect(), separatorColour(palette()));
    }
};

// Without a colour the label takes its palette's button text colour. The parent owns the label,
// and adjustSize gives it the size of its text, as no layout does so.
void addLabel(QWidget *parent, const char *name, const QString &text, int left, int top,
              std::optional<QColor> colour)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(twips(left), twips(top));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour.value_or(palette.color(QPalette::ButtonText)));
    label->setPalette(palette);
    label->adjustSize();
}

} // namespace

LinkLabel::LinkLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    // Without tracking, moves arrive only while a button is held, and hovered would not be emitted
    // by merely pointing at the link.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
}

void LinkLabel::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    emit hovered();
}

void LinkLabel::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // The widget that was pressed also gets the release, wherever the pointer is by then. Checking
    // the position lets the user cancel a click by dragging off the link.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

// CustomizeWindowHint drops the default title bar, so only the listed parts appear and there is no
// minimise or maximise button. With no parent, the box is a window of its own.
AboutBox::AboutBox(const QIcon &icon)
    : QWidget(nullptr,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("about1"));
    // Closing deletes the box, so it must be created with new, and pointers to it are stale
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("TelmidorV1.1"));
    setWindowIcon(icon);
    // Needed for the background as well: without it the link would stay blue when the pointer
    // leaves it with no button held.
    setMouseTracking(true);

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(QPixmap(QStringLiteral(":/quorvane/leaf.jpg")));
    picture->move(twips(360), twips(120));
    picture->adjustSize();

    const QColor black(0, 0, 0);
    addLabel(this, "Label1", tr("程序名称：Quorvane"), 1800, 120, black);
    addLabel(this, "Label3", tr("程序版本：V1.0"), 1800, 480, black);
    addLabel(this, "Label4", tr("制作日期：2006-8-23"), 1800, 840, black);
    addLabel(this, "Label9", tr("支持论坛："), 1800, 1200, std::nullopt);
    addLabel(this, "Label2", tr("作  者：Halvestre"), 480, 1800, black);
    addLabel(this, "Label7", tr("联系QQ：") + QString::fromUtf8(aboutContactQq), 480, 2160,
             std::nullopt);
    addLabel(this, "Label8", tr("E-mail：") + QString::fromUtf8(aboutContactEmail), 480, 2520,
             std::nullopt);

    // Created before setLinkColour is called, which uses m_link without a null check.
    m_link = new LinkLabel(tr("Miroquet论坛"), this);
    m_link->setObjectName(QStringLiteral("Label5"));
    m_link->move(twips(2685), twips(1200));
    setLinkColour(palette().color(QPalette::ButtonText));
    m_link->adjustSize();
    connect(m_link, &LinkLabel::hovered, this, [this] { setLinkColour(QColor(0, 0, 255)); });
    connect(m_link, &LinkLabel::clicked, this, &AboutBox::openForum);

    // The length is the difference of two converted positions, so rounding cannot move the right
    // end away from twips(4560).
    new SeparatorLine(this, QPoint(twips(120), twips(1560)), twips(4560) - twips(120));

    auto *close = new QPushButton(tr("关闭"), this);
    close->setObjectName(QStringLiteral("Command1"));
    close->setGeometry(twipsRect(3360, 2000, 975, 375));
    // Not the default button, but Return presses it while it has the focus.
    close->setDefault(false);
    close->setAutoDefault(true);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    close->setFocus();

    // The offsets are added to the primary screen's own corner, which need not be 0, 0. The size
    // set here is the one that setFixedSize then freezes, so the order matters.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    setGeometry(screen.left() + twips(3810), screen.top() + twips(2775), twips(4695), twips(2880));
    setFixedSize(size());
    setSkipsTaskbar(this);
}

void AboutBox::mouseMoveEvent(QMouseEvent *event)
{
    setLinkColour(QColor(0, 0, 0));
    QWidget::mouseMoveEvent(event);
}

void AboutBox::setLinkColour(const QColor &colour)
{
    // palette() gives a read-only reference, so a copy is changed and set back; the other colours
    // stay as they were.
    QPalette palette = m_link->palette();
    palette.setColor(QPalette::WindowText, colour);
    m_link->setPalette(palette);
}

void AboutBox::openForum()
{
    // The address is kept as text because the message shows it when the desktop refuses to open
    // it. A page that fails to load later, in the browser, is not noticed here.
    const QString url = QString::fromUtf8(aboutForumUrl);
    // The browser is started without a shell, and nothing waits for it.
    if (!QDesktopServices::openUrl(QUrl(url)))
        showMessage(this, tr("无法打开论坛网页：") + url, tr("提示"), MessageStyle::Error);
}

} // namespace quorvane
