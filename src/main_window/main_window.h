#pragma once

#include <QMainWindow>

#include <filesystem>

class QAction;
class QListWidget;
class QMenu;
class QPlainTextEdit;

namespace quorvane {

// Form1: the command list, the script editor and the details pane under one menu bar.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Loads the catalogue before the window is shown; a missing catalogue file is
    // reported here, with no window of the program on the screen yet.
    explicit MainWindow(std::filesystem::path programFolder);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void buildMenus();
    void loadCatalogue();
    void runCloseSequence();

    QAction *addAction(QMenu *menu, const char *name, const QString &caption,
                       const QKeySequence &shortcut = {});

    const std::filesystem::path m_programFolder;
    bool m_closed = false;

    QListWidget *m_commandList = nullptr;
    QPlainTextEdit *m_script = nullptr;
    QPlainTextEdit *m_details = nullptr;
};

} // namespace quorvane
