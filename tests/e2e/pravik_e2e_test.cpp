// The built pravik, offscreen in a program folder of its own, reads simulated modules and
// writes their readings into the embedded database.
#include <gtest/gtest.h>

#include <QProcess>
#include <fstream>

#include "tests/support/carpeta_temporal.h"
#include "tests/support/programa_en_carpeta.h"
#include "tools/simplanta/planta.h"
#include "tools/simplanta/simulador.h"

namespace zunel {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> Lecturas(const std::filesystem::path& carpeta) {
  BaseDatosQt base;
  ParametrosConexion p;
  p.proveedor = "SQLite";
  p.base = "nodera.db";
  p.carpeta = carpeta;
  std::vector<std::string> filas;
  if (!base.Abrir(p, std::chrono::seconds(5))) return filas;
  auto r = base.Consultar("select * from ZUNELLECTURAS order by LecturaDirtipo, LecturaDirModulo");
  for (; r && !r->Fin(); r->Siguiente())
    filas.push_back(r->Texto("LecturaDirModulo").value_or("") + "/" +
                    r->Texto("LecturaDirtipo").value_or("") + "=" +
                    r->Texto("LecturaValor").value_or(""));
  return filas;
}

TEST(Pravik, ReadsTheSimulatedPlantIntoTheDatabase) {
  prueba::CarpetaTemporal carpeta;
  simplanta::Planta planta;
  planta.AgregarAnalogico(0, 1, 215, 0);
  planta.AgregarDigital(0, 2, 1);
  planta.AgregarAnalogico(1, 3, 42, 0);  // address 253
  simplanta::Simulador simulador(planta);
  ASSERT_TRUE(simulador.Iniciar({{19200, 2ms, ""}, {19200, 2ms, ""}}));
  ASSERT_TRUE(prueba::CrearPlanta(carpeta.Ruta(), {{1, 1}, {2, 2}, {253, 1}}));
  prueba::PrepararCarpetaPravik(ZUNEL_PRAVIK, carpeta.Ruta(), simulador.RutaEsclava(0),
                                simulador.RutaEsclava(1), "19200,N,8,1");

  QProcess pravik;
  prueba::IniciarOffscreen(pravik, carpeta.Ruta());
  ASSERT_TRUE(pravik.waitForStarted(5000));
  const std::vector<std::string> esperadas{"1/1=215", "253/1=42", "2/2=1"};
  std::vector<std::string> leidas;
  for (auto limite = std::chrono::steady_clock::now() + 20s;
       std::chrono::steady_clock::now() < limite;) {
    std::this_thread::sleep_for(200ms);
    leidas = Lecturas(carpeta.Ruta());
    if (leidas == esperadas) break;
  }
  EXPECT_EQ(leidas, esperadas);
  EXPECT_EQ(pravik.state(), QProcess::Running);

  // A second instance ends at once and leaves the first running.
  QProcess segunda;
  prueba::IniciarOffscreen(segunda, carpeta.Ruta());
  EXPECT_TRUE(segunda.waitForFinished(5000));
  EXPECT_EQ(segunda.exitCode(), 0);
  EXPECT_EQ(pravik.state(), QProcess::Running);

  pravik.terminate();
  if (!pravik.waitForFinished(5000)) pravik.kill();
  pravik.waitForFinished(2000);
}

}  // namespace
}  // namespace zunel
