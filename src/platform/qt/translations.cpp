/*
 * Loads translation catalogues and installs them in the application, where Qt looks up its texts.
 * Chinese needs only Qt's own catalogue; another language needs the program's as well.
 */
#include "translations.h"

#include "qt_text.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace quorvane {
namespace {

void install(QCoreApplication &application, const QString &name, const QString &folder)
{
    auto *translator = new QTranslator(&application);
    // installTranslator takes no ownership: the application, as parent, deletes a loaded
    // translator, while one that failed to load is dropped at once and the source texts stay.
    if (translator->load(name, folder))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace

void installTranslations(QCoreApplication &application, Language language)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (language.isChinese()) {
        install(application, QStringLiteral("qtbase_zh_CN"), folder);
        return;
    }
    // The window's Chinese is its source text; Qt's own texts come in every language.
    const QString code = toQString(language.code());
    install(application, QStringLiteral("quorvane_") + code, QStringLiteral(":/translations"));
    install(application, QStringLiteral("qtbase_") + code, folder);
}

void installChineseTranslations(QCoreApplication &application)
{
    installTranslations(application, Language());
}

} // namespace quorvane
