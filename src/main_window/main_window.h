#pragma once

#include <QMainWindow>
#include <QPointer>

#include <filesystem>
#include <memory>
#include <string>

class QAction;
class QListWidget;
class QMenu;
class QPlainTextEdit;

namespace quorvane {

class AboutBox;
class AddCommandDialog;
class ScriptEditor;
class ScriptFileDialog;
struct ExampleScript;

// Form1: the command list, the script editor and the details pane under one menu bar.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Loads the catalogue before the window is shown; a missing catalogue file is
    // reported here, with no window of the program on the screen yet.
    explicit MainWindow(std::filesystem::path programFolder);
    ~MainWindow() override;

    // Loads a script file as Open does, without its dialog: a file that cannot be read
    // leaves the editor as it is, and nothing is shown.
    void openScriptFile(const std::filesystem::path &file);

    // The script editor's whole text, with CR LF line breaks.
    std::string scriptText() const;
    void setScriptText(const std::string &text);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void buildMenus();
    void loadCatalogue();
    void runCloseSequence();

    int selectedPosition() const;
    QString selectedEntryText() const;
    void showSelectedDetails();
    void insertSelectedCommand();
    void newScript();
    void openScript();
    void saveScript();
    void loadExample(const ExampleScript &example);
    void toggleOnTop();
    void openAddCommandDialog();
    void openAboutBox();

    QAction *addAction(QMenu *menu, const char *name, const QString &caption,
                       const QKeySequence &shortcut = {});

    const std::filesystem::path m_programFolder;
    bool m_closed = false;
    std::unique_ptr<ScriptFileDialog> m_fileDialog;
    QPointer<AddCommandDialog> m_addCommandDialog;
    QPointer<AboutBox> m_aboutBox;
    QAction *m_onTop = nullptr;
    bool m_keptOnTop = false;

    QListWidget *m_commandList = nullptr;
    ScriptEditor *m_script = nullptr;
    QPlainTextEdit *m_details = nullptr;
};

} // namespace quorvane
