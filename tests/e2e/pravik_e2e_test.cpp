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

std::string LeerArchivo(const std::filesystem::path& ruta) {
  std::ifstream archivo(ruta, std::ios::binary);
  return {std::istreambuf_iterator<char>(archivo), std::istreambuf_iterator<char>()};
}

// The plant PC's regional settings, and the separator they give the export file.
struct Regional {
  const char* locale;
  const char* campoSaf;
};

class Pravik : public ::testing::TestWithParam<Regional> {};

TEST_P(Pravik, ReadsTheSimulatedPlantIntoTheDatabase) {
  prueba::CarpetaTemporal carpeta;
  simplanta::Planta planta;
  planta.AgregarAnalogico(0, 1, 215, 0);
  planta.AgregarDigital(0, 2, 1);
  planta.AgregarAnalogico(1, 3, 42, 0);  // address 253
  planta.AgregarControlador(0, 4, 50, 40);
  simplanta::Simulador simulador(planta);
  ASSERT_TRUE(simulador.Iniciar({{19200, 2ms, ""}, {19200, 2ms, ""}}));
  ASSERT_TRUE(prueba::CrearPlanta(carpeta.Ruta(), {{1, 1}, {2, 2}, {253, 1}}));
  prueba::PrepararCarpetaPravik(ZUNEL_PRAVIK, carpeta.Ruta(), simulador.RutaEsclava(0),
                                simulador.RutaEsclava(1), "19200,N,8,1");
  std::ofstream(carpeta / "pravik.ini", std::ios::app) << "Archivo_SAF=1\n";
  std::ofstream(carpeta / "zunelsaf.ini") << "1,*3\n";
  {
    // A set point queued as the web application writes it: a number with a decimal point.
    BaseDatosQt base;
    ParametrosConexion p;
    p.proveedor = "SQLite";
    p.base = "nodera.db";
    p.carpeta = carpeta.Ruta();
    ASSERT_TRUE(base.Abrir(p, std::chrono::seconds(5)));
    ASSERT_TRUE(base.Ejecutar("insert into zunelescrituras values (4,876,'13.5')"));
  }

  QProcess pravik;
  prueba::IniciarOffscreen(pravik, carpeta.Ruta(), GetParam().locale);
  ASSERT_TRUE(pravik.waitForStarted(5000));
  const std::vector<std::string> esperadas{"1/1=215", "253/1=42", "2/2=1"};
  std::vector<std::string> leidas;
  std::string saf;
  for (auto limite = std::chrono::steady_clock::now() + 20s;
       std::chrono::steady_clock::now() < limite;) {
    std::this_thread::sleep_for(200ms);
    leidas = prueba::LecturasGuardadas(carpeta.Ruta());
    saf = LeerArchivo(carpeta / "saf.dat");
    if (leidas == esperadas && saf.ends_with("0\r\n") && planta.Registro(0, 4, 876) == 14) break;
  }
  EXPECT_EQ(leidas, esperadas);
  EXPECT_EQ(planta.Registro(0, 4, 876), 14);
  // The newest record is the last line: a time stamp of 12 digits, then the fields.
  const size_t ultima = saf.rfind("\r\n", saf.size() - 3);
  ASSERT_NE(ultima, std::string::npos) << saf;
  EXPECT_EQ(saf.substr(ultima + 2 + 12), std::string(GetParam().campoSaf) + "0\r\n");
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

INSTANTIATE_TEST_SUITE_P(Regionales, Pravik,
                         ::testing::Values(Regional{"C.UTF-8", "21.50 "},
                                           Regional{"es_CL.UTF-8", "21,50 "}),
                         [](const auto& info) { return info.index == 0 ? "C" : "es_CL"; });

}  // namespace
}  // namespace zunel
