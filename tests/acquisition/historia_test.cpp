// The trend in memory: minute aggregation, gaps, the 15-minute and 24-hour rings, pauses and a
// clock set back, and the points followed by address and type when the table changes.
#include <gtest/gtest.h>

#include "acquisition/historia_puntos.h"

namespace zunel {
namespace {

constexpr int16_t S = kSinLectura;
const FechaHora kInicio{2026, 12, 17, 9, 0, 0, 0};

class Historia : public ::testing::Test {
 protected:
  void Punto(int16_t direccion, int16_t tipo, std::string nombre = "") {
    tabla.Lecturas[tabla.NumLecturas++] = Lectura{direccion, tipo, 0, 0, std::move(nombre)};
  }
  // One cycle `segundos` after kInicio with these values, in table order.
  void Ciclo(int64_t segundos, std::vector<int16_t> valores) {
    for (size_t i = 0; i < valores.size(); ++i) tabla.Lecturas[i].Valor = valores[i];
    historia.AnotarCiclo(tabla, HoraLocalDe(inicio + segundos));
  }
  int Indice(int16_t direccion, int16_t tipo) const {
    for (int i = 0; i < historia.NumPuntos(); ++i)
      if (historia.Clave(i) == ClavePunto{direccion, tipo}) return i;
    return -1;
  }
  std::vector<int16_t> Ultimos15(int i) const {
    std::vector<int16_t> v;
    for (int r : historia.Ciclos(historia.UltimoSegundo() - 900))
      v.push_back(historia.ValorCiclo(i, r));
    return v;
  }
  int64_t Minuto(int64_t segundos) const { return (inicio + segundos) / 60; }

  const int64_t inicio = SegundosLocales(kInicio);
  TablaPuntos tabla;
  HistoriaPuntos historia;
};

TEST(HoraLocal, SecondsRoundTripAcrossYearsAndLeapDays) {
  for (FechaHora f : {FechaHora{1970, 1, 1, 0, 0, 0, 0}, FechaHora{2024, 2, 29, 23, 59, 59, 0},
                      FechaHora{2026, 12, 31, 12, 30, 5, 0}, FechaHora{2100, 3, 1, 1, 2, 3, 0}}) {
    const FechaHora g = HoraLocalDe(SegundosLocales(f));
    EXPECT_EQ(TextoFechaHora(g), TextoFechaHora(f));
  }
  EXPECT_EQ(SegundosLocales({1970, 1, 2, 0, 0, 1, 0}), 86401);
}

TEST_F(Historia, AMinuteKeepsMinimumMeanAndMaximumOfItsGoodValues) {
  Punto(1, 1);
  Punto(2, 1);
  Punto(3, 2);
  // Point 1: good values with one failure; point 2: every value failed; point 3: 0 is a value.
  const std::vector<std::vector<int16_t>> ciclos = {
      {215, S, 0}, {S, S, 0}, {220, S, 1}, {213, S, 0}};
  for (size_t k = 0; k < ciclos.size(); ++k) Ciclo(static_cast<int64_t>(k) * 2, ciclos[k]);
  const MuestraMinuto a = historia.MinutoEn(0, Minuto(0));
  EXPECT_EQ(a.minimo, 213);
  EXPECT_EQ(a.media, 216);  // 648 / 3
  EXPECT_EQ(a.maximo, 220);
  const MuestraMinuto b = historia.MinutoEn(1, Minuto(0));
  EXPECT_EQ((std::array{b.minimo, b.media, b.maximo}), (std::array{S, S, S}));
  const MuestraMinuto c = historia.MinutoEn(2, Minuto(0));
  EXPECT_EQ((std::array{c.minimo, c.media, c.maximo}), (std::array<int16_t, 3>{0, 0, 1}));
  EXPECT_EQ(Ultimos15(0), (std::vector<int16_t>{215, S, 220, 213}));
  EXPECT_EQ(historia.Actual(0), 213);

  // The next minute starts afresh; a minute no cycle reached is no sample at all.
  Ciclo(60, {100, S, 0});
  EXPECT_EQ(historia.MinutoEn(0, Minuto(60)).media, 100);
  EXPECT_EQ(historia.MinutoEn(0, Minuto(0)).media, 216);
  EXPECT_FALSE(historia.MinutoGuardado(Minuto(120)));
  EXPECT_EQ(historia.MinutoEn(0, Minuto(120)).media, S);
}

TEST_F(Historia, TheRingsHoldFifteenMinutesOfCyclesAndTwentyFourHoursOfMinutes) {
  Punto(1, 1);
  // 25 hours, a cycle every 2 seconds, the value telling the minute it was read in.
  const int64_t total = 25 * 3600;
  for (int64_t s = 0; s < total; s += 2) Ciclo(s, {static_cast<int16_t>(s / 60 % 30000)});
  const int64_t ultimo = total - 2;
  EXPECT_EQ(historia.UltimoSegundo(), inicio + ultimo);

  const std::vector<int> ciclos = historia.Ciclos(inicio + ultimo - 900);
  ASSERT_EQ(ciclos.size(), 451u);  // 900 s at one cycle every 2 s, both ends included
  EXPECT_EQ(historia.SegundoCiclo(ciclos.front()), inicio + ultimo - 900);
  EXPECT_EQ(historia.SegundoCiclo(ciclos.back()), inicio + ultimo);
  for (size_t k = 1; k < ciclos.size(); ++k) {
    ASSERT_EQ(historia.SegundoCiclo(ciclos[k]) - historia.SegundoCiclo(ciclos[k - 1]), 2);
    ASSERT_TRUE(historia.CicloContinuo(ciclos[k]));
  }

  int guardados = 0;
  for (int64_t m = Minuto(0); m <= Minuto(ultimo); ++m) {
    if (!historia.MinutoGuardado(m)) continue;
    ++guardados;
    ASSERT_EQ(historia.MinutoEn(0, m).media, (m - Minuto(0)) % 30000) << m;
  }
  EXPECT_EQ(guardados, 1440);
  EXPECT_FALSE(historia.MinutoGuardado(Minuto(ultimo) - 1440));
  EXPECT_TRUE(historia.MinutoGuardado(Minuto(ultimo) - 1439));
}

TEST_F(Historia, APauseInAcquisitionIsNotJoinedAndAClockSetBackForgetsWhatLayAhead) {
  Punto(1, 1);
  // Slow cycles of 30 s are joined; a pause of more than twice that is not.
  for (int64_t s : {0, 30, 60, 90, 400, 430}) Ciclo(s, {200});
  std::vector<bool> continuos;
  for (int r : historia.Ciclos(inicio)) continuos.push_back(historia.CicloContinuo(r));
  EXPECT_EQ(continuos, (std::vector<bool>{false, true, true, true, false, true}));
  EXPECT_TRUE(historia.MinutoContinuo(Minuto(60)));
  EXPECT_FALSE(historia.MinutoContinuo(Minuto(400)));

  // Back to 100 s after the start: the cycles and minutes after it are gone, the rest stays.
  Ciclo(100, {150});
  std::vector<int64_t> segundos;
  for (int r : historia.Ciclos(inicio)) segundos.push_back(historia.SegundoCiclo(r) - inicio);
  EXPECT_EQ(segundos, (std::vector<int64_t>{0, 30, 60, 90, 100}));
  EXPECT_FALSE(historia.MinutoGuardado(Minuto(400)));
  EXPECT_EQ(historia.MinutoEn(0, Minuto(0)).media, 200);
  // The minute it falls into starts again.
  EXPECT_EQ(historia.MinutoEn(0, Minuto(100)).media, 150);
}

TEST_F(Historia, ASavedTableKeepsThePastOfThePointsThatRemain) {
  Punto(5, 1, "CAMARA 1");
  Punto(7, 2, "CAMARA 1");
  Punto(5, 1, "CAMARA 2");  // the same key twice: the n-th takes the n-th
  Punto(9, 3, "CAMARA 3");
  Ciclo(0, {51, 71, 52, 93});
  Ciclo(2, {51, 71, 52, 93});

  // Saved grid: 9/3 first, 7/2 removed, 5/1 twice still, 11/1 new.
  tabla.NumLecturas = 0;
  Punto(9, 3, "CAMARA 3");
  Punto(5, 1, "CAMARA 1");
  Punto(11, 1, "CAMARA 4");
  Punto(5, 1, "CAMARA 2");
  historia.Seguir(tabla);
  ASSERT_EQ(historia.NumPuntos(), 4);
  EXPECT_EQ(Indice(7, 2), -1);
  EXPECT_EQ(Ultimos15(0), (std::vector<int16_t>{93, 93}));
  EXPECT_EQ(Ultimos15(1), (std::vector<int16_t>{51, 51}));
  EXPECT_EQ(Ultimos15(2), (std::vector<int16_t>{S, S}));
  EXPECT_EQ(Ultimos15(3), (std::vector<int16_t>{52, 52}));
  EXPECT_EQ(historia.MinutoEn(3, Minuto(0)).media, 52);
  EXPECT_EQ(historia.MinutoEn(2, Minuto(0)).media, S);

  // The next cycle goes on in the new order; the new point's minute starts with it.
  Ciclo(4, {94, 50, 110, 54});
  EXPECT_EQ(Ultimos15(0), (std::vector<int16_t>{93, 93, 94}));
  EXPECT_EQ(historia.MinutoEn(2, Minuto(0)).media, 110);
  EXPECT_EQ(historia.MinutoEn(3, Minuto(0)).media, 53);  // 52, 52, 54 rounds to 53

  // Emptied table: no points, and the rings still take cycles.
  tabla.NumLecturas = 0;
  Ciclo(6, {});
  EXPECT_EQ(historia.NumPuntos(), 0);
}

}  // namespace
}  // namespace zunel
