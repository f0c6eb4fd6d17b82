#include "check/check_command.h"
#include "lsp/lsp_command.h"
#include "main_window/main_window.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/translations.h"

#include <QApplication>

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char *argv[])
{
    // The checker and the language server run without a display, so no application object
    // is made for them.
    const std::vector<std::string> arguments = quorvane::commandLineArguments(argc, argv);
    if (quorvane::lsp::isLspCommandLine(arguments))
        return quorvane::lsp::runLspCommand(arguments, quorvane::executableFolder(argv[0]));
    if (quorvane::isCheckCommandLine(arguments)) {
        quorvane::useParentConsole();
        return quorvane::runCheckCommand(arguments, quorvane::executableFolder(argv[0]), std::cout,
                                         std::cerr);
    }

    QApplication application(argc, argv);
    quorvane::installChineseTranslations(application);
    quorvane::MainWindow window(quorvane::toPath(QCoreApplication::applicationDirPath()));
    window.show();
    return QApplication::exec();
}
