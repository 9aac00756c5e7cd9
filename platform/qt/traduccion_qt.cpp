#include "platform/qt/traduccion_qt.h"

#include <QLibraryInfo>
#include <QLocale>

namespace zunel {

QTranslator* TraducirQtAlEspanol(QCoreApplication& app) {
  // Owned by the application, which outlives every window that shows its texts.
  auto* traductor = new QTranslator(&app);
  if (!traductor->load(QLocale(QLocale::Spanish, QLocale::Chile), "qtbase", "_",
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(traductor)) {
    delete traductor;
    return nullptr;
  }
  return traductor;
}

}  // namespace zunel
