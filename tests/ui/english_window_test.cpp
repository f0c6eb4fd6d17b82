/*
 * Builds a real main window with English selected and compares its captions, menu entries, dialog
 * texts and messages with fixed English strings. The fixture switches the language in SetUp,
 * before a test body creates its window through open(), and undoes the switch in TearDown. The Qt
 * translators and the core's text language are two separate pieces of process-wide state, so both
 * are changed and both are put back. Tests that need commands first copy the program's own
 * catalogue into the fixture's folder; leaving that step out is how the missing-catalogue message
 * is provoked.
 */
#include "catalogue/catalogue_file.h"
#include "core/core_steps.h"
#include "core/temp_folder.h"
#include "main_window/main_window.h"
#include "message_answers.h"
#include "platform/qt/translations.h"
#include "translation/translation.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

namespace quorvane {
namespace {

// The program as --lang=en starts it, for one test: the window's translations on top of the
// Chinese ones the tests run with, and the core's texts in English.
class EnglishWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Nothing here receives the new translators from installTranslations, so they are found by
        // comparing the application's children before and after. Those already present belong to
        // the whole test run and must survive TearDown.
        const auto before = qApp->findChildren<QTranslator *>();
        installTranslations(*qApp, Language::english());
        for (QTranslator *translator : qApp->findChildren<QTranslator *>())
            if (!before.contains(translator))
                m_installed.push_back(translator);
        setTextLanguage(Language::english());
    }

    void TearDown() override
    {
        // The text language outlives the fixture, so without this the next test in the same
        // process would still get English texts.
        setTextLanguage(Language());
        // A translator removes itself from the application when it is deleted.
        qDeleteAll(m_installed);
        // The test's window is a local and is gone by now, but a dialog may remain and would be
        // found by name in a later test. topLevelWidgets() returns its own list, so deleting
        // inside the loop does not disturb the iteration.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("Form3")
                || w->objectName() == QLatin1String("about1"))
                delete w;
    }

    // The window is built inside answerModals because its constructor can show a modal message,
    // which would otherwise wait for a user. With a null pointer the messages seen are dropped
    // without a check.
    std::unique_ptr<MainWindow> open(std::vector<test::SeenModal> *messages = nullptr)
    {
        std::unique_ptr<MainWindow> window;
        auto seen =
            test::answerModals([&] { window = std::make_unique<MainWindow>(folder.path()); });
        if (messages)
            *messages = seen;
        return window;
    }

    test::TempFolder folder;

private:
    // Only what SetUp added, so that TearDown deletes these and no others.
    std::vector<QTranslator *> m_installed;
};

TEST_F(EnglishWindow, ShowsEnglishCaptionsAndMenus)
{
    std::filesystem::copy_file(std::filesystem::path(QUORVANE_PROGRAM_DIR) / "Chinese.lst",
                               folder / "Chinese.lst");
    auto window = open();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "QuorvaneV1.0 By Halvestre");
    const struct
    {
        const char *name;
        const char *caption;
    } menus[] = {
        {"file", "&File"}, {"other", "&Other"}, {"explame", "&Example scripts"}, {"help", "&Help"}};
    for (const auto &menu : menus) {
        auto *found = window->findChild<QMenu *>(QString::fromLatin1(menu.name));
        ASSERT_TRUE(found) << menu.name;
        EXPECT_EQ(found->title(), QString::fromUtf8(menu.caption)) << menu.name;
    }
    const struct
    {
        const char *name;
        const char *caption;
    } actions[] = {{"new", "New"},
                   {"open", "Open"},
                   {"save", "Save"},
                   {"exit", "Exit"},
                   {"ontop", "Always on t&op"},
                   {"add", "&Add command"},
                   {"about", "&About"}};
    for (const auto &action : actions) {
        auto *found = window->findChild<QAction *>(QString::fromLatin1(action.name));
        ASSERT_TRUE(found) << action.name;
        EXPECT_EQ(found->text(), QString::fromUtf8(action.caption)) << action.name;
    }
    EXPECT_EQ(window->findChild<QGroupBox *>(QStringLiteral("Frame1"))->title(), "Commands");
    EXPECT_EQ(window->findChild<QGroupBox *>(QStringLiteral("Frame2"))->title(), "Description");

    // Triggering the entry replaces its caption with the one for the opposite action, so the table
    // above has to be checked first.
    window->findChild<QAction *>(QStringLiteral("ontop"))->trigger();
    EXPECT_EQ(window->findChild<QAction *>(QStringLiteral("ontop"))->text(),
              "&Cancel always on top");

    window->findChild<QAction *>(QStringLiteral("add"))->trigger();
    // trigger() returns while the dialog is still open, so it can be looked up by object name
    // among the top-level widgets.
    QWidget *dialog = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("Form3"))
            dialog = w;
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), "Add command");
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("Label2"))->text(), "Name");
    EXPECT_EQ(dialog->findChild<QPushButton *>(QStringLiteral("Command1"))->text(), "Save");
}

TEST_F(EnglishWindow, DetailsShowTheEnglishDescription)
{
    std::filesystem::copy_file(std::filesystem::path(QUORVANE_PROGRAM_DIR) / "Chinese.lst",
                               folder / "Chinese.lst");
    auto window = open();
    ASSERT_TRUE(window);
    window->show();
    auto *list = window->findChild<QListWidget *>(QStringLiteral("List1"));
    // The exact match keeps out longer names that merely contain MOV, and the size check makes
    // front() valid.
    const auto found = list->findItems(QStringLiteral("MOV"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    list->setCurrentItem(found.front());
    // The description comes from commandDescription under the language set in SetUp, so only the
    // labels, name and syntax are spelled out here.
    const QString expected = QStringLiteral("Name:MOV\n\nSyntax:MOV dest, src [, maxsize]\n\n"
                                            "Description:")
        + QString::fromUtf8(commandDescription("MOV").data(),
                            static_cast<qsizetype>(commandDescription("MOV").size()));
    EXPECT_EQ(window->findChild<QPlainTextEdit *>(QStringLiteral("Text1"))->toPlainText(),
              expected);
}

// No catalogue is copied into the folder, so the constructor has exactly one thing to report.
TEST_F(EnglishWindow, MessagesAreEnglish)
{
    std::vector<test::SeenModal> messages;
    auto window = open(&messages);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.front().title, "QuorvaneV1.0");
    EXPECT_EQ(messages.front().text,
              "The OllyDBG script catalogue Chinese.lst does not exist. "
              "Please install the program again.");
}

} // namespace
} // namespace quorvane
