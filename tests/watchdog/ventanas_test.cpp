// The X lookup against a private Xvfb with windows made as programs and window managers make them.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ventanas/ventanas_x.h"
#include "tests/watchdog/apoyo.h"
#include "watchdog/mod_sostel.h"

namespace zunel::prueba {
namespace {

// One window layout and whether the lookup must find it. The test builds the layout from these
// fields, so a new case needs just a new row.
struct FormaVentana {
  const char* nombre;
  int marcos;          // frame windows between the root and the window, as a window manager adds
  bool estadoCliente;  // WM_STATE on the window, as a window manager marks its clients
  bool mapeada;
  const char* netWmName;  // nullptr: not set
  // nullptr leaves this one unset too.
  const char* wmName;
  // The expected answer of ExisteVentana.
  bool cuenta;
};

// Together the rows fix the rule: a child of the root, or of one frame, counts mapped or not and
// without WM_STATE, while under two levels the window needs WM_STATE. When both names are set,
// _NET_WM_NAME decides, so "x Zunel VEX" hides a matching WM_NAME.
const FormaVentana kFormas[] = {
    {"mapeada", 0, false, true, "Zunel VEX", "Zunel VEX", true},
    {"sin_mapear", 0, false, false, "Zunel VEX", "Zunel VEX", true},
    {"solo_WM_NAME", 0, false, true, nullptr, "Zunel VEX", true},
    {"solo_NET_WM_NAME", 0, false, true, "Zunel VEX", nullptr, true},
    {"NET_WM_NAME_antes_que_WM_NAME", 0, false, true, "x Zunel VEX", "Zunel VEX", false},
    {"cliente_en_un_marco", 1, true, true, "Zunel VEX", "Zunel VEX", true},
    {"retirada_dentro_del_marco", 1, false, false, "Zunel VEX", "Zunel VEX", true},
    {"cliente_bajo_marco_y_envoltura", 2, true, true, "Zunel VEX", "Zunel VEX", true},
    {"cliente_iconificado_bajo_marco_y_envoltura", 2, true, false, "Zunel VEX", "Zunel VEX", true},
    {"nieta_que_no_es_cliente", 2, false, true, "Zunel VEX", "Zunel VEX", false},
};

void PrintTo(const FormaVentana& forma, std::ostream* os) {
  *os << forma.nombre;
}

class VentanasX : public testing::TestWithParam<FormaVentana> {};

TEST_P(VentanasX, CuentaSoloLasVentanasDePrimerNivel) {
  const FormaVentana& forma = GetParam();
  PantallaVirtual pantalla;
  ASSERT_TRUE(pantalla.Lista()) << "Xvfb did not start";
  ClienteX x(pantalla.Nombre());
  ASSERT_TRUE(x.Conectado());
  xcb_window_t padre = x.Raiz();
  // Each turn nests one mapped window in the last. With marcos at 2 the chain is root, frame,
  // wrapper, window; with 0 the window hangs straight from the root.
  for (int i = 0; i < forma.marcos; ++i) {
    padre = x.Ventana(padre);
    x.Mapear(padre);
  }
  const xcb_window_t v = x.Ventana(padre);
  if (forma.netWmName) x.NetWmName(v, forma.netWmName);
  if (forma.wmName) x.WmName(v, forma.wmName);
  if (forma.estadoCliente) x.EstadoCliente(v);
  if (forma.mapeada) x.Mapear(v);
  // XCB buffers requests, and the lookup uses a connection of its own. Without this it could look
  // before the server has made the windows.
  x.Sincronizar();

  CarpetaTemporal carpeta;  // no channel: the display alone decides
  VentanasSistema ventanas(pantalla.Nombre(), carpeta.Ruta());
  EXPECT_EQ(ventanas.ExisteVentana(kTituloZunel), forma.cuenta);
}

INSTANTIATE_TEST_SUITE_P(Formas, VentanasX, testing::ValuesIn(kFormas),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(VentanasX, LosTitulosLleganEnUtf8) {
  PantallaVirtual pantalla;
  ASSERT_TRUE(pantalla.Lista()) << "Xvfb did not start";
  ClienteX x(pantalla.Nombre());
  ASSERT_TRUE(x.Conectado());
  // The literal is split because a hex escape takes all the hex digits that follow: in one piece,
  // the "a" of "al" would join the escape. The single byte F1 must come back as the two bytes C3
  // B1.
  x.WmName(x.Ventana(x.Raiz()),
           "Se\xF1"
           "al");                                                  // Latin-1
  x.NetWmName(x.Ventana(x.Raiz()), "C\xC3\xA1mara \xE2\x9C\x93");  // UTF-8
  x.Sincronizar();

  const auto titulos = TitulosVentanasX(pantalla.Nombre());
  ASSERT_TRUE(titulos.has_value());
  for (const char* esperado : {"Se\xC3\xB1"
                               "al",
                               "C\xC3\xA1mara \xE2\x9C\x93"}) {
    // Searches the list instead of comparing it whole, so neither the order nor other titles
    // matter.
    EXPECT_NE(std::find(titulos->begin(), titulos->end(), esperado), titulos->end()) << esperado;
  }
}

TEST(VentanasX, SinPantallaNoHayRespuesta) {
  // No value, as opposed to an empty list: a display that cannot be reached is not the same as one
  // without windows.
  EXPECT_EQ(TitulosVentanasX(PantallaInexistente()), std::nullopt);
}

struct ParTitulos {
  const char* a;
  const char* b;
  bool iguales;
};

TEST(MismoTitulo, EnteroYSinDistinguirMayusculas) {
  // The Ñ and Ú pair needs case folding beyond ASCII, as C3 91 has to match C3 B1. A trailing
  // space, a suffix or an empty title is a different title, so a prefix match would fail here.
  const ParTitulos casos[] = {
      {"Zunel VEX", "Zunel Vex", true},
      {"ZUNEL VEX", "zunel vex", true},
      {"\xC3\x91"
       "AND\xC3\x9A",
       "\xC3\xB1"
       "and\xC3\xBA",
       true},  // ÑANDÚ, ñandú
      {"Zunel VEX ", "Zunel Vex", false},
      {"Zunel VEX (admin)", "Zunel Vex", false},
      {"", "Zunel Vex", false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(std::string(caso.a) + " / " + caso.b);
    EXPECT_EQ(MismoTitulo(caso.a, caso.b), caso.iguales);
  }
}

}  // namespace
}  // namespace zunel::prueba
