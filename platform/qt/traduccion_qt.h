#pragma once

#include <QCoreApplication>
#include <QTranslator>

namespace zunel {

// Qt's own texts (standard buttons, the edit menu of a text box, file dialogs) in Spanish, as
// every text of our own is. The translator, owned by `app`; null, and Qt's English kept, when
// Qt's Spanish catalogue is not installed (Debian: qt6-translations-l10n).
QTranslator* TraducirQtAlEspanol(QCoreApplication& app);

}  // namespace zunel
