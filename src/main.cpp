/*
 * Starts the program in one of its three forms: the window, the language server or the
 * command-line check. main parses the arguments and picks the form; a command line with a problem
 * goes to the check command whatever mode it asked for. runWindow sets the language, looks for a
 * display and only then creates the Qt application, so that a failed start can be reported on the
 * console with status 2.
 */
#include "check/check_command.h"
#include "check/command_line.h"
#include "check/script_sources.h"
#include "lsp/lsp_command.h"
#include "main_window/main_window.h"
#include "platform/process.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/translations.h"
#include "platform/window_platform.h"
#include "translation/translation.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

#ifdef _WIN32
constexpr std::string_view defaultQtPlatform = "windows";
#else
constexpr std::string_view defaultQtPlatform = "xcb";
#endif

// The handler in place before ours; messages that are not fatal are passed on to it.
QtMessageHandler qtHandler = nullptr;

// Qt ends the program with abort() when no platform plugin starts; the window's start says
// so and ends with the status of any other failed start.
void endOnFatalMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg) {
        if (qtHandler)
            qtHandler(type, context, message);
        return;
    }
    const std::string text = quorvane::windowStartFailure(message.toLocal8Bit().toStdString());
    std::fprintf(stderr, "quorvane: %s\n", text.c_str());
    // _Exit need not flush streams and runs no destructors or exit handlers, so the message is
    // flushed first. Not returning is what keeps Qt from reaching its abort().
    std::fflush(stderr);
    std::_Exit(2);
}

int runWindow(char *argv0, const quorvane::CommandLine &line)
{
    // The window speaks --lang's language alone, its start's messages too.
    const quorvane::Language language = line.language.value_or(quorvane::Language());
    // Set before the display check, whose message is already shown to the user.
    quorvane::setTextLanguage(language);
    const auto environment = [](const char *name) {
        const char *value = std::getenv(name);
        return std::string(value ? value : "");
    };
    if (const auto problem =
            quorvane::missingDisplay(line.qtArguments, environment, defaultQtPlatform)) {
        quorvane::useParentConsole();
        std::cerr << "quorvane: " << *problem << "\n";
        return 2;
    }
    // Qt is given its own options and nothing of ours.
    std::vector<std::string> qtArguments = line.qtArguments;
    // Qt keeps using argc and argv for as long as the application lives. These locals are declared
    // before it and so outlive it, and qtArguments must not change once its characters are pointed
    // to.
    std::vector<char *> qtArgv = {argv0};
    for (auto &argument : qtArguments)
        qtArgv.push_back(argument.data());
    qtArgv.push_back(nullptr);
    // The closing null pointer is not counted: two options make four entries and an argc of 3.
    int qtArgc = static_cast<int>(qtArgv.size()) - 1;

    qtHandler = qInstallMessageHandler(endOnFatalMessage);
    QApplication application(qtArgc, qtArgv.data());
    // Our handler covers the application's construction alone; from here on a fatal message is
    // handled as it was before.
    qInstallMessageHandler(qtHandler);
    quorvane::installTranslations(application, language);
    // Widgets need a living QApplication. Declared after it, the window is destroyed first.
    quorvane::MainWindow window(quorvane::toPath(QCoreApplication::applicationDirPath()));
    if (line.script) {
        std::error_code error;
        const auto script = quorvane::pathFromUtf8(*line.script);
        const auto absolute = std::filesystem::absolute(script, error);
        // With an error code, absolute() reports failure there instead of throwing, and the path
        // is then opened as it was given.
        window.openScriptFile(error ? script : absolute);
    }
    window.show();
    return QApplication::exec();
}

} // namespace

int main(int argc, char *argv[])
{
    const std::vector<std::string> arguments = quorvane::commandLineArguments(argc, argv);
    const quorvane::CommandLine line = quorvane::parseCommandLine(arguments);
    // The command-line front ends run without a display, so no application object is made
    // for them.
    if (!line.problem && line.mode == quorvane::ProgramMode::Window)
        return runWindow(argv[0], line);
    // Serves the server and the check command; runWindow has set its own language by itself.
    quorvane::chooseCommandLineLanguage(line.language);
    if (!line.problem && line.mode == quorvane::ProgramMode::Server)
        return quorvane::lsp::runLspCommand(quorvane::executableFolder(argv[0]),
                                            !line.ignoreSettingsFiles);
    quorvane::useParentConsole();
    // Has to come before runCheckCommand, which is handed readStandardInput to call.
    quorvane::useBinaryStandardInput();
    return quorvane::runCheckCommand(line, quorvane::executableFolder(argv[0]),
                                     quorvane::readStandardInput, std::cout, std::cerr);
}
