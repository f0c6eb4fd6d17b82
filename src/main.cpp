#include "check/check_command.h"
#include "lsp/lsp_command.h"
#include "main_window/main_window.h"
#include "platform/process.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/translations.h"
#include "translation/translation.h"

#include <QApplication>

#include <iostream>
#include <string>
#include <vector>

namespace {

int runChecker(const std::vector<std::string> &arguments, const char *argv0)
{
    quorvane::useParentConsole();
    quorvane::useBinaryStandardInput();
    return quorvane::runCheckCommand(arguments, quorvane::executableFolder(argv0), std::cin,
                                     std::cout, std::cerr);
}

int runWindow(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const quorvane::Language language =
        quorvane::windowLanguage(quorvane::commandLineArguments(argc, argv));
    quorvane::setTextLanguage(language);
    quorvane::installTranslations(application, language);
    quorvane::MainWindow window(quorvane::toPath(QCoreApplication::applicationDirPath()));
    window.show();
    return QApplication::exec();
}

} // namespace

int main(int argc, char *argv[])
{
    // The command-line front ends run without a display, so no application object is made
    // for them.
    const std::vector<std::string> arguments = quorvane::commandLineArguments(argc, argv);
    if (quorvane::lsp::isLspCommandLine(arguments) || quorvane::isCheckCommandLine(arguments))
        quorvane::chooseCommandLineLanguage(arguments);
    if (quorvane::lsp::isLspCommandLine(arguments))
        return quorvane::lsp::runLspCommand(arguments, quorvane::executableFolder(argv[0]));
    if (quorvane::isCheckCommandLine(arguments))
        return runChecker(arguments, argv[0]);
    return runWindow(argc, argv);
}
