// Where the diagram opens: beside Form1 where the screen has room, else off its button.
#include "configurator/lugar_diagrama.h"

#include <gtest/gtest.h>

namespace zunel {
namespace {

TEST(LugarDiagrama, JuntoAForm1EnSuPantalla) {
  constexpr int kAncho = 835, kAlto = 415;
  const struct {
    const char* nombre;
    Rectangulo form1, boton, pantalla;
    int left, top;
  } casos[] = {
      {"ALaDerecha", {0, 0, 1320, 600}, {300, 330, 80, 30}, {0, 0, 2400, 1200}, 1320, 0},
      {"ALaIzquierda", {1000, 40, 1320, 600}, {1300, 370, 80, 30}, {0, 0, 2400, 1200}, 165, 40},
      {"Debajo", {0, 0, 1320, 600}, {300, 330, 80, 30}, {0, 0, 1600, 1200}, 0, 600},
      {"Encima", {0, 700, 1320, 500}, {300, 1030, 80, 30}, {0, 0, 1600, 1200}, 0, 285},
      {"OtraPantalla", {1920, 0, 1000, 600}, {2220, 330, 80, 30}, {1920, 0, 1920, 1080}, 2920, 0},
      // No room beside: the least of Form1 covered, its button left free.
      {"SinLugarCubreLoMenos", {0, 0, 1280, 900}, {300, 330, 80, 30}, {0, 0, 1280, 1024}, 0, 609},
      {"SinLugarDejaElBoton", {0, 0, 1280, 900}, {20, 850, 80, 30}, {0, 0, 1280, 1024}, 445, 609},
      {"MayorQueLaPantalla", {0, 0, 640, 480}, {300, 330, 80, 30}, {0, 0, 640, 480}, 0, 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(LugarDiagrama(c.form1, c.boton, kAncho, kAlto, c.pantalla),
              (Rectangulo{c.left, c.top, kAncho, kAlto}));
  }
}

}  // namespace
}  // namespace zunel
