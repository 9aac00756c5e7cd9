// CheckZunel on every road: which captions keep pravik from being started, and the start itself.
#include <gtest/gtest.h>

#include <tuple>

#include "tests/support/reloj_falso.h"
#include "tests/watchdog/apoyo.h"
#include "watchdog/mod_sostel.h"

namespace zunel::prueba {
namespace {

struct CasoTitulo {
  const char* nombre;
  const char* titulo;  // nullptr: no window at all
  bool arranca;
};

// The match takes the whole caption and ignores case: text before or after it, as in "x Zunel VEX"
// or "Zunel VEX (admin)", counts as no window, so pravik is started. Each nombre becomes part of a
// test name, so it must be unique and hold only letters, digits and underscores.
const CasoTitulo kTitulos[] = {
    {"Zunel_VEX", "Zunel VEX", false},          {"minusculas", "zunel vex", false},
    {"mayusculas", "ZUNEL VEX", false},         {"tras_el_login", "Zunel VEX (admin)", true},
    {"con_texto_delante", "x Zunel VEX", true}, {"sin_ventana", nullptr, true},
};

void PrintTo(const CasoTitulo& caso, std::ostream* os) {
  *os << caso.nombre;
}

class CheckZunelTitulos : public testing::TestWithParam<std::tuple<Camino, CasoTitulo>> {};

TEST_P(CheckZunelTitulos, IniciaPravikSinArgumentosSoloCuandoFaltaSuVentana) {
  const auto& [camino, caso] = GetParam();
  CarpetaTemporal carpeta;
  EscribirPravikSuplente(carpeta);
  Escenario escenario(camino, carpeta.Ruta());
  ASSERT_TRUE(escenario.Listo()) << "Xvfb did not start";
  // Without a caption nothing is opened, and on the channel roads no announcer exists either, so
  // there is no live channel to read.
  if (caso.titulo) escenario.AbrirVentana(caso.titulo);
  ProcesosContados procesos;
  RelojFalso reloj;
  ModSostel modulo(escenario.ventanas(), procesos, reloj, carpeta.Ruta());

  const ResultadoCheck resultado = modulo.CheckZunel();

  EXPECT_FALSE(modulo.Form().visible);
  if (!caso.arranca) {
    EXPECT_EQ(resultado, ResultadoCheck::VentanaPresente);
    EXPECT_TRUE(procesos.iniciados.empty());
    return;
  }
  EXPECT_EQ(resultado, ResultadoCheck::PravikIniciado);
  ASSERT_EQ(procesos.iniciados.size(), 1u);
  EXPECT_EQ(procesos.iniciados[0].first, (carpeta / "pravik").string());
  ASSERT_TRUE(EsperarHasta([&] { return !Arranques(carpeta).empty(); }));
  EXPECT_EQ(Arranques(carpeta), std::vector<std::string>{"0"});  // one start, no arguments
}

INSTANTIATE_TEST_SUITE_P(Caminos, CheckZunelTitulos,
                         testing::Combine(testing::Values(Camino::X, Camino::Canal,
                                                          Camino::CanalConPantalla),
                                          testing::ValuesIn(kTitulos)),
                         [](const auto& info) {
                           // Joins road and caption, as in Canal_tras_el_login; 3 roads by 6
                           // captions give 18 tests.
                           return std::string(NombreCamino(std::get<0>(info.param))) + "_" +
                                  std::get<1>(info.param).nombre;
                         });

}  // namespace
}  // namespace zunel::prueba
