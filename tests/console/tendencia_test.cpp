// The trend window's logic: the filtered list, the chosen points over each span, and the CSV
// in a Spanish plant PC's regional settings.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/carpeta_temporal.h"
#include "tests/support/locale_planta.h"
#include "tests/support/tendencia_prueba.h"

namespace zunel {
namespace {

constexpr int16_t S = kSinLectura;

// The base TendenciaPrueba supplies the model, controls and clock used below. GoogleTest builds a
// new fixture for each test, so chosen points and samples do not carry over.
class TendenciaLogica : public ::testing::Test, public prueba::TendenciaPrueba {
 protected:
  // Asks the model again on each call, so the result follows the filter text set just before.
  std::vector<std::string> Lista() {
    std::vector<std::string> textos;
    for (const auto& linea : tendencia.Lista()) textos.push_back(linea.texto);
    return textos;
  }
};

TEST_F(TendenciaLogica, TheFilterMatchesWholeNumbersWhateverTheLetterCase) {
  Ciclo({10, 20, 30});
  // A 3 in the filter finds neither 30 nor 13, and blanks around the filter do not count.
  struct Caso {
    const char* filtro;
    std::vector<std::string> lista;
  } casos[] = {
      {"",
       {"CAMARA 3 PULPA (3 Analogo)", "CAMARA 30 AMBIENTE (30 Analogo)",
        "CAMARA 13, \"NORTE\" (13 Analogo)"}},
      {"camara 3", {"CAMARA 3 PULPA (3 Analogo)"}},
      {" CAMARA 3 ", {"CAMARA 3 PULPA (3 Analogo)"}},
      {"3", {"CAMARA 3 PULPA (3 Analogo)"}},
      {"ambiente", {"CAMARA 30 AMBIENTE (30 Analogo)"}},
      {"CAMARA 4", {}},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.filtro);
    controles.txtFiltro = caso.filtro;
    EXPECT_EQ(Lista(), caso.lista);
  }
  // The chosen points stay chosen while the filter hides them.
  controles.txtFiltro = "";
  EXPECT_TRUE(tendencia.Elegir({30, 1}, true));
  controles.txtFiltro = "PULPA";
  EXPECT_EQ(tendencia.Lista().size(), 1u);
  // The list now shows only camera 3, yet the choice still holds point 30.
  EXPECT_EQ(controles.elegidos, (std::vector<ClavePunto>{{30, 1}}));
  EXPECT_FALSE(tendencia.Elegir({99, 1}, true));
}

TEST_F(TendenciaLogica, EachSpanShowsItsSamplesWithGapsAndPausesAsBreaks) {
  tendencia.Elegir({3, 1}, true);
  tendencia.Elegir({13, 1}, true);
  // 09:00:00 to 09:01:58 every 2 s; point 3 fails at 09:00:10; then 5 minutes without cycles.
  for (int k = 0; k < 60; ++k) Ciclo({static_cast<int16_t>(k == 5 ? S : 200 + k), 0, -15});
  // Moves the clock 5 minutes and 2 seconds past the last cycle, which is the pause expected as a
  // break below.
  reloj.hora = FechaHora{2026, 12, 17, 9, 7, 0, 0};
  Ciclo({300, 0, -15}, 0);

  controles.cboLapso = 0;  // 15 min: every cycle
  VistaTendencia v = tendencia.Vista();
  EXPECT_FALSE(v.porMinuto);
  EXPECT_EQ(v.hasta - v.desde, 900);
  // The 60 regular cycles plus the one after the pause.
  ASSERT_EQ(v.segundos.size(), 61u);
  ASSERT_EQ(v.curvas.size(), 2u);
  EXPECT_EQ(v.curvas[0].nombre, "CAMARA 3 PULPA (3 Analogo)");
  EXPECT_EQ(v.curvas[0].actual, 300);
  // The failed reading keeps its place at index 5, so the later values stay aligned with their
  // times.
  EXPECT_EQ(std::vector<int16_t>(v.curvas[0].valor.begin(), v.curvas[0].valor.begin() + 7),
            (std::vector<int16_t>{200, 201, 202, 203, 204, S, 206}));
  EXPECT_EQ(v.curvas[1].valor.back(), -15);
  EXPECT_TRUE(v.curvas[0].minimo.empty());
  // The first sample has nothing before it to join to, so it counts as a break.
  EXPECT_TRUE(v.corte[0]);
  EXPECT_FALSE(v.corte[59]);
  EXPECT_TRUE(v.corte[60]);  // the pause

  controles.cboLapso = 1;  // 1 h: the three minutes that had cycles
  v = tendencia.Vista();
  EXPECT_TRUE(v.porMinuto);
  // Minutes 09:00, 09:01 and 09:07; the empty minutes between them get no entry.
  ASSERT_EQ(v.segundos.size(), 3u);
  EXPECT_EQ(TextoSegundoLocal(v.segundos[0]), "2026-12-17 09:00:00");
  EXPECT_EQ(TextoSegundoLocal(v.segundos[2]), "2026-12-17 09:07:00");
  // This refers into v, so it must not be used once v is assigned again below.
  const CurvaTendencia& c = v.curvas[0];
  // Minute 09:00 holds 200..229 without 205; 09:01 holds 230..259.
  EXPECT_EQ((std::vector<int16_t>{c.minimo[0], c.valor[0], c.maximo[0]}),
            (std::vector<int16_t>{200, 215, 229}));
  EXPECT_EQ((std::vector<int16_t>{c.minimo[1], c.valor[1], c.maximo[1]}),
            (std::vector<int16_t>{230, 244, 259}));  // 244.5 rounds to even
  // 09:01 follows 09:00 directly and joins it, while 09:07 comes after empty minutes and starts
  // anew.
  EXPECT_EQ(v.corte, (std::vector<bool>{true, false, true}));

  // 24 h from a day later: nothing left in the span.
  reloj.hora = FechaHora{2026, 12, 18, 9, 8, 0, 0};
  // The span now begins on the 17th at 09:08, one minute after the last cycle. The curve itself
  // remains, with no values.
  controles.cboLapso = 3;
  v = tendencia.Vista();
  EXPECT_TRUE(v.segundos.empty());
  EXPECT_TRUE(v.curvas[0].valor.empty());
}

TEST_F(TendenciaLogica, TheCsvUsesAPointAndLeavesGapsEmptyInAnySpanishLocale) {
  prueba::LocalePlanta locale;
  // Without this locale its decimal comma would not be in play, and the test could pass without
  // proving anything.
  ASSERT_TRUE(locale.Activo()) << "es_CL.UTF-8 is missing: scripts/setup makes it";
  // Point 13 is chosen first, so its column comes first: columns follow the order of choice, not
  // the point number.
  tendencia.Elegir({13, 1}, true);
  tendencia.Elegir({3, 1}, true);
  Ciclo({215, 0, -5});
  Ciclo({S, 0, 1234});
  Ciclo({-1, 0, 0}, 0);
  // Readings are in tenths: 215 is written 21.5, and -1 is written -0.1, keeping its sign although
  // the whole part is 0. The name with a comma is quoted and its inner quotes are doubled.
  const std::string esperado =
      "Fecha,\"CAMARA 13, \"\"NORTE\"\" (13 Analogo)\",CAMARA 3 PULPA (3 Analogo)\r\n"
      "2026-12-17 09:00:00,-0.5,21.5\r\n"
      "2026-12-17 09:00:02,123.4,\r\n"
      "2026-12-17 09:00:04,0.0,-0.1\r\n";
  EXPECT_EQ(tendencia.Csv(tendencia.Vista()), esperado);

  prueba::CarpetaTemporal carpeta;
  EXPECT_EQ(tendencia.ExportarCsv(carpeta / "t.csv"), std::nullopt);
  // Binary mode keeps the CRLF pairs as they are on disk for the comparison.
  std::ifstream archivo(carpeta / "t.csv", std::ios::binary);
  std::stringstream leido;
  leido << archivo.rdbuf();
  EXPECT_EQ(leido.str(), esperado);
  auto falla = tendencia.ExportarCsv(carpeta / "no-existe" / "t.csv");
  ASSERT_TRUE(falla.has_value());
  EXPECT_NE(falla->find("No se pudo escribir"), std::string::npos);

  // Minute spans export the minute's mean.
  controles.cboLapso = 1;
  // Skips the heading and its CRLF. Point 13 averages -5, 1234 and 0 to 409.67, rounded to 410;
  // point 3 averages only 215 and -1, giving 107, since the gap is not counted.
  EXPECT_EQ(tendencia.Csv(tendencia.Vista()).substr(esperado.find("\r\n") + 2),
            "2026-12-17 09:00:00,41.0,10.7\r\n");
}

}  // namespace
}  // namespace zunel
