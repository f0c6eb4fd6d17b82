#pragma once

class QCoreApplication;

namespace quorvane {

// Qt's own texts (buttons, file dialogs) in Simplified Chinese.
void installChineseTranslations(QCoreApplication &application);

} // namespace quorvane
