// Qt's own texts in the windows speak Spanish, as ours do.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <memory>

#include "platform/qt/traduccion_qt.h"

namespace zunel {
namespace {

TEST(TraduccionQt, LosBotonesYElMenuDeEdicionDeQtHablanEspanol) {
  // The translator must be in place before the widgets below are made, because they take their
  // texts as they are built.
  QTranslator* traductor = TraducirQtAlEspanol(*qApp);
  ASSERT_NE(traductor, nullptr) << "Qt's Spanish catalogue (qt6-translations-l10n) is missing";

  QMessageBox caja(QMessageBox::Information, "pravik", "texto",
                   QMessageBox::Ok | QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  // Drops the "&" that marks the shortcut letter, which may differ between styles.
  auto texto = [&](QMessageBox::StandardButton b) {
    return caja.button(b)->text().remove('&').toStdString();
  };
  EXPECT_EQ(texto(QMessageBox::Ok), "Aceptar");
  EXPECT_EQ(texto(QMessageBox::Yes), "Sí");
  EXPECT_EQ(texto(QMessageBox::No), "No");
  EXPECT_EQ(texto(QMessageBox::Cancel), "Cancelar");

  QLineEdit caja2;
  // The caller owns this menu, hence the unique_ptr.
  std::unique_ptr<QMenu> menu(caja2.createStandardContextMenu());
  QStringList textos;
  // Qt puts the shortcut after a tab in the same text; only the part before it is compared.
  for (QAction* a : menu->actions()) textos << a->text().section('\t', 0, 0);
  EXPECT_TRUE(textos.contains("&Copiar")) << textos.join(" | ").toStdString();

  // Taken out of the application so that later tests in this process do not see Spanish texts.
  QCoreApplication::removeTranslator(traductor);
  delete traductor;
}

}  // namespace
}  // namespace zunel
