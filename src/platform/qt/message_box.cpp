/*
 * Builds one modal message box and turns the button pressed into an answer. The Yes/No question is
 * finished inside the switch; the other styles only pick an icon there and share the OK ending
 * below it. For the question, the button row gets a proxy style that fixes the order and passes
 * other hints on to the base style.
 */
#include "message_box.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QProxyStyle>

namespace quorvane {
namespace {

// Yes stands left of No on every desktop; some desktops' own button order puts No first.
class YesFirstStyle : public QProxyStyle
{
public:
    explicit YesFirstStyle(const QString &base)
        : QProxyStyle(base)
    { }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_DialogButtonLayout)
            return QDialogButtonBox::WinLayout;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// The key of the program's style, under any proxy of ours.
QString styleKey()
{
    const QStyle *style = QApplication::style();
    if (const auto *proxy = qobject_cast<const QProxyStyle *>(style))
        style = proxy->baseStyle();
    return style->name();
}

} // namespace

MessageAnswer showMessage(QWidget *parent, const QString &text, const QString &title,
                          MessageStyle style)
{
    QMessageBox box(parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowTitle(title);
    box.setText(text);
    // Markup in the text is shown as the characters typed.
    box.setTextFormat(Qt::PlainText);
    switch (style) {
    case MessageStyle::YesNo:
        box.setIcon(QMessageBox::NoIcon);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        // Escape and the window's close button thus end exec() with No.
        box.setEscapeButton(QMessageBox::No);
        if (auto *buttons = box.findChild<QDialogButtonBox *>()) {
            // The base is made anew from its key, because a QProxyStyle takes ownership of a style
            // object handed to it. setStyle takes no ownership, so the box, as parent, deletes the
            // proxy.
            auto *yesFirst = new YesFirstStyle(styleKey());
            yesFirst->setParent(&box);
            buttons->setStyle(yesFirst);
        }
        return box.exec() == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
    case MessageStyle::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case MessageStyle::Information:
        box.setIcon(QMessageBox::Information);
        break;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    return MessageAnswer::Ok;
}

} // namespace quorvane
