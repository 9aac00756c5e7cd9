// Where the diagram opens under a real window manager: beside Form1 as openbox placed it, on
// Form1's screen, never over the "Procesar" button.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRect>
#include <QTextStream>
#include <map>

#include "tests/configurator/pantalla_openbox.h"
#include "tests/support/carpeta_temporal.h"

namespace zunel::prueba {
namespace {

// Starts a virtual X screen with openbox, runs a helper program on it, and checks the window
// rectangles that the program prints. Each printed line holds a name and four numbers, collected
// into a map from which the test takes Form1, its button, the diagram and the screen area.
// Containment and overlap are checked on each screen size, and the exact position only where the
// size leaves room on a known side.
enum class Junto { Derecha, Debajo, Libre };

struct Pantalla {
  const char* nombre;
  int ancho, alto;
  Junto junto;  // where there is room for the diagram on a screen this size
};

void PrintTo(const Pantalla& p, std::ostream* os) {
  *os << p.nombre;
}

class ColocacionX : public testing::TestWithParam<Pantalla> {};

TEST_P(ColocacionX, ElDiagramaAbreJuntoAForm1) {
  const Pantalla& caso = GetParam();
  CarpetaTemporal carpeta;
  PantallaOpenbox pantalla(caso.ancho, caso.alto, carpeta.Ruta());
  ASSERT_TRUE(pantalla.Lista()) << "Xvfb with openbox did not start (scripts/setup installs them)";

  QProcess mirafen;
  mirafen.setProcessEnvironment(pantalla.Entorno());
  mirafen.start(ZUNEL_MIRAFEN_EN_X, {QString::fromStdString(carpeta.Ruta().string())});
  ASSERT_TRUE(mirafen.waitForFinished(60000));
  ASSERT_EQ(mirafen.exitCode(), 0) << mirafen.readAllStandardError().toStdString();
  std::map<std::string, QRect> marco;
  QTextStream salida(mirafen.readAllStandardOutput());
  while (!salida.atEnd()) {
    QString nombre;
    int x, y, w, h;
    salida >> nombre >> x >> y >> w >> h;
    // Reading past the last newline yields an empty name, which must not become an entry.
    if (!nombre.isEmpty()) marco[nombre.toStdString()] = QRect(x, y, w, h);
  }
  const QRect form1 = marco["form1"], boton = marco["boton"], form2 = marco["form2"],
              zona = marco["pantalla"];
  // A name that was not printed gives a default QRect through the map's operator[], and that one
  // is empty.
  ASSERT_FALSE(form2.isEmpty());
  SCOPED_TRACE(testing::Message() << "form1 " << form1.x() << "," << form1.y() << " "
                                  << form1.width() << "x" << form1.height() << ", form2 "
                                  << form2.x() << "," << form2.y());

  EXPECT_TRUE(zona.contains(form1)) << "Form1 fits its screen";
  EXPECT_TRUE(zona.contains(form2)) << "the diagram is on Form1's screen";
  EXPECT_FALSE(form2.intersects(boton)) << "the diagram covers the Procesar button";
  switch (caso.junto) {
    case Junto::Derecha:
      // The difference of the two right edges is the number of free columns. It is asserted first,
      // so that a screen too small for the case is not reported as a wrong position.
      ASSERT_GE(zona.right() - form1.right(), form2.width()) << "no room on the right";
      // QRect's right edge is its last column, x + width - 1. A Form1 at x 10 and 800 wide ends at
      // 809, so the diagram must start at 810, touching it without overlap.
      EXPECT_EQ(form2.topLeft(), form1.topRight() + QPoint(1, 0));
      break;
    case Junto::Debajo:
      ASSERT_GE(zona.bottom() - form1.bottom(), form2.height()) << "no room below";
      EXPECT_EQ(form2.topLeft(), form1.bottomLeft() + QPoint(0, 1));
      break;
    // No side is prescribed here; the checks before the switch are the whole test.
    case Junto::Libre:
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Pantallas, ColocacionX,
                         testing::Values(Pantalla{"Ancha", 3200, 1200, Junto::Derecha},
                                         Pantalla{"Alta", 1600, 1600, Junto::Debajo},
                                         Pantalla{"Pequena", 1024, 768, Junto::Libre}),
                         [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
}  // namespace zunel::prueba
