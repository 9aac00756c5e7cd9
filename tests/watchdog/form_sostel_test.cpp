// The notice window on the offscreen platform: its layout, and that it shows the model.
#include "watchdog/form_sostel.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace zunel {
namespace {

TEST(FormSostel, CargaOcultaRojaYConSuTitulo) {
  FormSostel form;
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.windowTitle(), "Zunel Desconectado.");
  EXPECT_EQ(form.size(), QSize(621, 199));
  EXPECT_TRUE(form.autoFillBackground());
  EXPECT_EQ(form.palette().color(QPalette::Window), QColor(255, 0, 0));
}

struct Elemento {
  const char* nombre;
  QRect lugar;        // in pixels, from the twips of the layout
  const char* texto;  // nullptr: not a label
};

TEST(FormSostel, ElementosEnSuSitio) {
  const Elemento elementos[] = {
      {"Shape1", {16, 16, 585, 177}, nullptr},
      {"lblElZunel", {16, 56, 585, 41}, "El zunel se encuentra desconectado."},
      {"lblElZunel2", {16, 104, 585, 73}, "Reinicie el PC e intente nuevamente"},
  };
  FormSostel form;
  for (const auto& e : elementos) {
    SCOPED_TRACE(e.nombre);
    // The lookup goes by object name, and a missing control ends the whole test, since the checks
    // below dereference it.
    auto* control = form.findChild<QWidget*>(e.nombre);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->geometry(), e.lugar);
    // Shape1 has no text, so only its place is checked.
    if (!e.texto) continue;
    auto* etiqueta = qobject_cast<QLabel*>(control);
    ASSERT_NE(etiqueta, nullptr);
    EXPECT_EQ(etiqueta->text(), e.texto);
    EXPECT_EQ(etiqueta->palette().color(QPalette::WindowText), QColor(Qt::white));
    // The label fills no background of its own, so what lies behind it shows through.
    EXPECT_FALSE(etiqueta->autoFillBackground());
    // This reads the family asked for, not the one the system resolves, so it holds even where
    // Tahoma is not installed.
    EXPECT_EQ(etiqueta->font().families().value(0), "Tahoma");
    EXPECT_DOUBLE_EQ(etiqueta->font().pointSizeF(), 15.75);
    EXPECT_TRUE(etiqueta->font().bold());
  }
}

TEST(FormSostel, SeMuestraEnElCentroDeLaPantallaCuandoElModeloLoPide) {
  FormSostel form;
  form.Mostrar({.visible = true});
  EXPECT_TRUE(form.isVisible());
  const QPoint centro = QGuiApplication::primaryScreen()->geometry().center();
  // The whole screen counts, not just the area free of panels. Halves are cut to whole pixels: a
  // 621 by 199 form has its corner 310 left of and 99 above the centre.
  EXPECT_EQ(form.pos(), centro - QPoint(form.width() / 2, form.height() / 2));
  form.Mostrar({.visible = false});
  EXPECT_FALSE(form.isVisible());
}

}  // namespace
}  // namespace zunel
