#pragma once

#include <QString>

class QWidget;

namespace quorvane {

// The three kinds of message the program shows, numbered as the Windows styles are.
enum class MessageStyle {
    YesNo = 4, // Yes and No, Yes the default, no icon
    Error = 16, // error icon, OK
    Information = 64, // information icon, OK
};

enum class MessageAnswer { Ok, Yes, No };

// Modal to the whole program; returns when the user has answered. Every answer to the
// Yes/No question but Yes counts as No.
MessageAnswer showMessage(QWidget *parent, const QString &text, const QString &title,
                          MessageStyle style);

} // namespace quorvane
