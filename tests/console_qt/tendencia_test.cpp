// The window "Tendencia" on real widgets: opened from "Programa", the list filtered by text,
// points chosen and refused, the span, what the chart and legend show, and the CSV button.
#include <QComboBox>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <fstream>
#include <sstream>

#include "console/qt/grafico_tendencia.h"
#include "console/qt/ventana_tendencia.h"
#include "tests/console_qt/apoyo_ventana.h"
#include "tests/support/carpeta_temporal.h"
#include "tests/support/tendencia_prueba.h"

namespace zunel::prueba {
namespace {

// The fixture puts both bases to work: one supplies the main window and the recorded actions, the
// other feeds reading cycles into the history that the trend window charts. Tests act on the
// widgets, found by object name, and then look at controles, the chart's Vista() and the labels to
// see what came through.
class VentanaTendenciaPrueba : public VentanaPrueba, public TendenciaPrueba {
 protected:
  // tendencia_ is already built here: its initialiser runs after the bases and before this body.
  VentanaTendenciaPrueba() {
    // Forty cycles 30 s apart give 20 minutes of history, more than the 15 minute span and less
    // than the hour. The first point climbs from 200 to 239, so a value tells which cycle it came
    // from; the second stays at 35 except at k = 3, where the reading failed.
    for (int k = 0; k < 40; ++k)
      Ciclo({static_cast<int16_t>(200 + k), static_cast<int16_t>(k == 3 ? kSinLectura : 35), 10},
            30);
    ventana.FijarTendencia(tendencia_);
  }
  QListWidget* Lista() { return tendencia_->findChild<QListWidget*>("lstPuntos"); }
  QStringList Textos() {
    QStringList textos;
    for (int i = 0; i < Lista()->count(); ++i) textos << Lista()->item(i)->text();
    return textos;
  }
  // Compares the whole text, suffix included. A text that is not in the list checks nothing and
  // raises no failure here; the caller's next expectation has to catch it.
  void Marcar(const QString& texto) {
    for (int i = 0; i < Lista()->count(); ++i)
      if (Lista()->item(i)->text() == texto) Lista()->item(i)->setCheckState(Qt::Checked);
  }
  const VistaTendencia& Vista() {
    return tendencia_->findChild<GraficoTendencia*>("graficoTendencia")->Vista();
  }

  VentanaTendencia* tendencia_ = new VentanaTendencia(tendencia, controles, &ventana);
};

TEST_F(VentanaTendenciaPrueba, ProgramaOpensItAndItsListFiltersByText) {
  EXPECT_FALSE(tendencia_->isVisible());
  QAction* entrada = Buscar<QAction>("mnutendencia");
  ASSERT_NE(entrada, nullptr);
  EXPECT_EQ(entrada->text(), "Tendencia");
  EXPECT_TRUE(Buscar<QMenu>("mnuprograma")->actions().contains(entrada));
  entrada->trigger();
  EXPECT_EQ(acciones.Ultima(), "MenuTendencia");
  EXPECT_TRUE(tendencia_->isVisible());
  EXPECT_EQ(tendencia_->windowTitle(), "Tendencia");
  // The flag must be down once the window is up; left raised, it would still read as a pending
  // request.
  EXPECT_FALSE(m.c.TendenciaPedida);
  EXPECT_NE(tendencia_->findChild<QLabel*>("lblEstado")->text().indexOf("se pierde al reiniciar"),
            -1);

  EXPECT_EQ(Textos().size(), 3);
  // Lower case finds the upper-case name, and "3" does not take in "CAMARA 30 AMBIENTE", which a
  // plain substring search would also list. Deleting the "3" leaves "camara ", which fits all
  // three points again.
  QTest::keyClicks(tendencia_->findChild<QLineEdit*>("txtFiltro"), "camara 3");
  EXPECT_EQ(Textos(), QStringList{"CAMARA 3 PULPA (3 Analogo)"});
  QTest::keyClick(tendencia_->findChild<QLineEdit*>("txtFiltro"), Qt::Key_Backspace);
  EXPECT_EQ(Textos().size(), 3);
}

TEST_F(VentanaTendenciaPrueba, TheChosenPointsAreChartedOverTheChosenSpan) {
  tendencia_->show();
  Marcar("CAMARA 3 PULPA (3 Analogo)");
  Marcar("CAMARA 30 AMBIENTE (30 Analogo)");
  // The curves come in this same order: curve 0 is CAMARA 3 and curve 1 is CAMARA 30.
  EXPECT_EQ(controles.elegidos, (std::vector<ClavePunto>{{3, 1}, {30, 1}}));

  // 15 min: the 30 cycles of the last 15 minutes, one every 30 s.
  ASSERT_EQ(Vista().curvas.size(), 2u);
  EXPECT_FALSE(Vista().porMinuto);
  // Of the 40 cycles, k = 10 to 39 remain, so the last value is 200 + 39 = 239, which the legend
  // shows in tenths as 23,9.
  EXPECT_EQ(Vista().segundos.size(), 30u);
  EXPECT_EQ(Vista().curvas[0].valor.back(), 239);
  auto* leyenda = tendencia_->findChild<QLabel*>("lblLeyenda_0");
  ASSERT_NE(leyenda, nullptr);
  EXPECT_NE(leyenda->text().indexOf("CAMARA 3 PULPA (3 Analogo)"), -1);
  // In the regional decimal separator, a comma in the plant's Spanish settings.
  EXPECT_NE(leyenda->text().indexOf(
                QString::fromUtf8("23%1 °C").arg(QLocale::system().decimalPoint() + "9")),
            -1)
      << leyenda->text().toStdString();

  // 1 h at minute resolution: 20 minutes with two cycles each, the failed one left out.
  tendencia_->findChild<QComboBox*>("cboLapso")->setCurrentIndex(1);
  EXPECT_EQ(controles.cboLapso, 1);
  ASSERT_TRUE(Vista().porMinuto);
  ASSERT_EQ(Vista().segundos.size(), 20u);
  // Minute 1 holds k = 2 and k = 3. Only k = 2 was read, so minimum, value and maximum are all 35;
  // a failed reading counted as a number would pull them apart.
  const CurvaTendencia& ambiente = Vista().curvas[1];
  EXPECT_EQ((std::vector<int16_t>{ambiente.minimo[1], ambiente.valor[1], ambiente.maximo[1]}),
            (std::vector<int16_t>{35, 35, 35}));
  // Minute 0 holds k = 0 and k = 1, hence 200 and 201.
  EXPECT_EQ(Vista().curvas[0].minimo[0], 200);
  EXPECT_EQ(Vista().curvas[0].maximo[0], 201);

  // Unchecking takes the point off the chart and the legend.
  Lista()->item(0)->setCheckState(Qt::Unchecked);
  ASSERT_EQ(Vista().curvas.size(), 1u);
  // The label fetched earlier now names the other point: legends are refilled from position 0, and
  // the one left over is hidden but still exists.
  EXPECT_NE(leyenda->text().indexOf("CAMARA 30 AMBIENTE"), -1);
  EXPECT_FALSE(tendencia_->findChild<QLabel*>("lblLeyenda_1")->isVisible());
}

TEST_F(VentanaTendenciaPrueba, TooManyPointsAreRefusedAndTheCsvGoesWhereAsked) {
  // Resetting the count makes the loop write from slot 0, so the 14 doors replace the fixture's
  // points.
  tabla.NumLecturas = 0;
  for (int16_t d = 1; d <= 14; ++d)
    tabla.Lecturas[tabla.NumLecturas++] = Lectura{d, 2, 1, 0, "PUERTA " + std::to_string(d)};
  Ciclo(std::vector<int16_t>(14, 1));
  tendencia_->show();
  // The list must be refilled, since the table changed after the window was built.
  tendencia_->Refrescar();
  ASSERT_EQ(Lista()->count(), 14);
  for (int i = 0; i < 14; ++i) Lista()->item(i)->setCheckState(Qt::Checked);
  // The first 12 checks are accepted; the 13th and 14th are refused, and the item's own check mark
  // goes back too.
  EXPECT_EQ(controles.elegidos.size(), 12u);
  EXPECT_EQ(Lista()->item(13)->checkState(), Qt::Unchecked);
  EXPECT_NE(tendencia_->findChild<QLabel*>("lblEstado")->text().indexOf("A lo sumo 12"), -1);

  CarpetaTemporal carpeta;
  // Answers at once in place of a file dialog, so the file is already written when click()
  // returns.
  tendencia_->PedirArchivo = [&](auto elegido) { elegido((carpeta / "t.csv").string()); };
  tendencia_->findChild<QPushButton*>("cmdExportar")->click();
  std::ifstream archivo(carpeta / "t.csv");
  std::string encabezado;
  std::getline(archivo, encabezado);
  // Thirty characters reach just into the second column's name.
  EXPECT_EQ(encabezado.substr(0, 30), "Fecha,PUERTA 1 (1 Digital),PUE");
  EXPECT_NE(tendencia_->findChild<QLabel*>("lblEstado")->text().indexOf("CSV escrito en"), -1);
}

}  // namespace
}  // namespace zunel::prueba
