#pragma once

#include <QDialog>

#include <filesystem>
#include <functional>

class QLineEdit;

namespace quorvane {

// Form3: files one new command in the catalogue and appends its name to the command list.
// It is a window of its own, without an owner; closing it destroys it.
class AddCommandDialog : public QDialog
{
    Q_OBJECT

public:
    struct CommandList
    {
        std::function<int()> count;
        std::function<void(const QString &name)> append;
    };

    AddCommandDialog(std::filesystem::path programFolder, CommandList commandList,
                     const QIcon &icon);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void save();

    const std::filesystem::path m_programFolder;
    const CommandList m_commandList;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_syntax = nullptr;
    QLineEdit *m_description = nullptr;
};

} // namespace quorvane
