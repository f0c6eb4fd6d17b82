#pragma once

#include "translation/language.h"

class QCoreApplication;

namespace quorvane {

// The window's texts and Qt's own (buttons, file dialogs) in the language: Chinese as the
// program has always shown them, or a translation compiled into the program.
void installTranslations(QCoreApplication &application, Language language);
void installChineseTranslations(QCoreApplication &application);

} // namespace quorvane
