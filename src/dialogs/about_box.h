#pragma once

#include <QLabel>
#include <QWidget>

namespace quorvane {

// Label5: the forum link. It takes its own pointer moves and presses, so that moving over
// it never reaches the box's background.
class LinkLabel : public QLabel
{
    Q_OBJECT

public:
    LinkLabel(const QString &text, QWidget *parent);

signals:
    void hovered();
    void clicked();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// about1: the product information and the forum link.
class AboutBox : public QWidget
{
    Q_OBJECT

public:
    explicit AboutBox(const QIcon &icon);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void setLinkColour(const QColor &colour);
    void openForum();

    LinkLabel *m_link = nullptr;
};

} // namespace quorvane
