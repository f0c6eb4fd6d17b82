/*
 * Shows a window with boxes for a new command's name, parameters and description, and passes what
 * was typed to addCommand to be filed in the catalogue. The command list is reached only through
 * its two callbacks: count gives the next index, for show and again when saving, and append
 * receives the new names. Success closes the window; the other results show a message and leave it
 * open.
 */
#include "add_command_dialog.h"

#include "catalogue/add_command.h"
#include "catalogue/catalogue_file.h"
#include "platform/qt/message_box.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/twips.h"
#include "platform/qt/window_order.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace quorvane {

// Both callbacks are called without a test for being empty, and whatever they refer to must live
// as long as this window, since count runs here and both may run in save.
AddCommandDialog::AddCommandDialog(std::filesystem::path programFolder, CommandList commandList,
                                   const QIcon &icon)
    : QDialog(nullptr,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_programFolder(std::move(programFolder))
    , m_commandList(std::move(commandList))
{
    setObjectName(QStringLiteral("Form3"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("添加函数"));
    setWindowIcon(icon);
    setFixedSize(twips(3480), twips(3105));

    // The window has no layout, so a label is sized to its text here, while box takes its full
    // rectangle from the caller.
    const auto label = [this](const char *name, const QString &text, int left, int top) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->move(twips(left), twips(top));
        l->adjustSize();
    };
    const auto box = [this](const char *name, QRect place) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setGeometry(place);
        return edit;
    };
    label("Label1", tr("编  号"), 120, 170);
    QLineEdit *index = box("Text1", twipsRect(720, 120, 2655, 255));
    // Indices start at 0, so the count is the next free one: a list of 120 commands shows 120. The
    // box is not updated afterwards; save asks for the count again.
    index->setText(QString::number(m_commandList.count()));
    index->setReadOnly(true);
    index->setEnabled(false);
    label("Label2", tr("函数名"), 120, 530);
    m_name = box("Text2", twipsRect(720, 480, 2655, 270));
    label("Label3", tr("参  数"), 120, 880);
    label("Label4", tr("相关信息"), 120, 1200);
    m_syntax = box("Text3", twipsRect(720, 840, 2655, 270));
    m_description = box("Text4", twipsRect(120, 1440, 3255, 1095));
    // A tall single-line box keeps its line at the top.
    m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto *saveButton = new QPushButton(tr("保存"), this);
    saveButton->setObjectName(QStringLiteral("Command1"));
    saveButton->setGeometry(twipsRect(480, 2640, 975, 375));
    saveButton->setDefault(true);
    connect(saveButton, &QPushButton::clicked, this, &AddCommandDialog::save);
    auto *quitButton = new QPushButton(tr("退出"), this);
    quitButton->setObjectName(QStringLiteral("Command2"));
    quitButton->setGeometry(twipsRect(2040, 2640, 975, 375));
    connect(quitButton, &QPushButton::clicked, this, &QWidget::close);
    // Return presses the button that has the focus, and 保存 from a text box.
    for (QPushButton *button : {saveButton, quitButton})
        button->setAutoDefault(true);

    // Each call puts its second widget straight after its first, so the calls follow the chain
    // from the name to the quit button. The index box is disabled and takes no focus.
    setTabOrder(m_name, m_syntax);
    setTabOrder(m_syntax, m_description);
    setTabOrder(m_description, saveButton);
    setTabOrder(saveButton, quitButton);
    m_name->setFocus();

    centreOnScreen(this);
}

void AddCommandDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape does not close this window; Enter reaches the default button as usual.
    if (event->key() == Qt::Key_Escape) {
        // QDialog would answer Escape with reject(), so the event is accepted and not passed on.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Files the command first and touches the list only when that has succeeded, so the list does not
// show a name that was refused or could not be written.
void AddCommandDialog::save()
{
    const QString name = m_name->text();
    const auto added =
        addCommand(cataloguePath(m_programFolder), m_commandList.count(), toUtf8(name),
                   toUtf8(m_syntax->text()), toUtf8(m_description->text()));
    // Shared by the results that add nothing. None of them closes the window, so the typed text
    // stays and can be corrected and saved again.
    const auto refuse = [this](const QString &text) {
        showMessage(this, text, tr("提示"), MessageStyle::Error);
    };
    // There is no default case: a result added to AddCommand without a case here would pass
    // without a message and leave the window open.
    switch (added.result) {
    case AddCommand::Added:
        // Commands that reached the file after the list was filled come first, so that
        // each name keeps the position of its index.
        for (const auto &stored : added.caughtUp)
            m_commandList.append(toQString(stored));
        // With 120 names in the list and two caught up, those take positions 120 and 121 and the
        // new name 122.
        m_commandList.append(name);
        showMessage(this, tr("函数添加成功！"), tr("恭喜"), MessageStyle::Information);
        // Closing only schedules the deletion, so the rest of this call still runs on a live
        // object.
        close();
        break;
    case AddCommand::Incomplete:
        refuse(tr("请输入完整信息！"));
        break;
    case AddCommand::CatalogueFull:
        refuse(tr("函数数量已达上限，不能再添加！"));
        break;
    case AddCommand::Unrepresentable:
        refuse(tr("输入中含有 GBK 编码无法表示的字符！"));
        break;
    case AddCommand::LineBreak:
        refuse(tr("函数名、参数和相关信息中不能含有换行符！"));
        break;
    case AddCommand::WriteFailed:
        refuse(tr("函数添加失败：无法写入 Chinese.lst！"));
        break;
    }
}

} // namespace quorvane
