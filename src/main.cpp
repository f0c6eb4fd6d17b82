#include "main_window/main_window.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/translations.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    quorvane::installChineseTranslations(application);
    quorvane::MainWindow window(quorvane::toPath(QCoreApplication::applicationDirPath()));
    window.show();
    return QApplication::exec();
}
