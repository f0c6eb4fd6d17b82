#pragma once

#include <QCoreApplication>
#include <QString>

#include <optional>

class QWidget;

namespace quorvane {

// The one open/save dialog of the main window. It remembers the path confirmed last in
// either direction and starts there; a cancelled dialog leaves it.
class ScriptFileDialog
{
    Q_DECLARE_TR_FUNCTIONS(quorvane::ScriptFileDialog)

public:
    explicit ScriptFileDialog(QWidget *owner)
        : m_owner(owner)
    { }

    std::optional<QString> chooseOpenPath() { return choose(false); }
    // Asks nothing about replacing a file; the caller does.
    std::optional<QString> chooseSavePath() { return choose(true); }

private:
    std::optional<QString> choose(bool save);

    QWidget *m_owner;
    QString m_fileName;
};

} // namespace quorvane
