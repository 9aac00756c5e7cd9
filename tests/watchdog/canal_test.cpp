// Pravik's window channel: alive exactly while its announcer is, whatever ends it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QProcess>

#include "tests/watchdog/apoyo.h"

namespace zunel::prueba {
namespace {

TEST(CanalVentana, DaElTituloActualMientrasViveElAnunciador) {
  CarpetaTemporal carpeta;
  EXPECT_EQ(TituloAnunciado(carpeta.Ruta()), std::nullopt);
  {
    AnunciadorVentana anunciador(carpeta.Ruta());
    ASSERT_TRUE(anunciador.Activo());
    EXPECT_EQ(TituloAnunciado(carpeta.Ruta()), "");
    ASSERT_TRUE(anunciador.Anunciar("Zunel VEX"));
    EXPECT_EQ(TituloAnunciado(carpeta.Ruta()), "Zunel VEX");
    ASSERT_TRUE(anunciador.Anunciar("Zunel VEX (admin)"));
    EXPECT_EQ(TituloAnunciado(carpeta.Ruta()), "Zunel VEX (admin)");
  }
  EXPECT_EQ(TituloAnunciado(carpeta.Ruta()), std::nullopt);
}

TEST(CanalVentana, UnSegundoAnunciadorEsperaAQueTermineElPrimero) {
  CarpetaTemporal carpeta;
  std::optional<AnunciadorVentana> primero(std::in_place, carpeta.Ruta());
  ASSERT_TRUE(primero->Anunciar("Zunel VEX"));
  AnunciadorVentana segundo(carpeta.Ruta());
  EXPECT_FALSE(segundo.Activo());
  EXPECT_FALSE(segundo.Anunciar("otro"));
  EXPECT_EQ(TituloAnunciado(carpeta.Ruta()), "Zunel VEX");

  primero.reset();
  EXPECT_TRUE(segundo.Anunciar("otro"));
  EXPECT_EQ(TituloAnunciado(carpeta.Ruta()), "otro");
}

TEST(CanalVentana, UnProcesoMuertoNoPareceVivo) {
  CarpetaTemporal carpeta;
  QProcess anunciador;
  anunciador.start(ZUNEL_ANUNCIADOR_PRUEBA,
                   {QString::fromStdString(carpeta.Ruta().string()), "Zunel VEX"});
  ASSERT_TRUE(anunciador.waitForReadyRead(30000));
  ASSERT_EQ(anunciador.readLine().trimmed(), "listo");
  EXPECT_EQ(TituloAnunciado(carpeta.Ruta()), "Zunel VEX");

  anunciador.kill();  // SIGKILL: nothing of the process runs to clean up
  ASSERT_TRUE(anunciador.waitForFinished(30000));
  EXPECT_EQ(TituloAnunciado(carpeta.Ruta()), std::nullopt);

  // The caption the dead process left is not taken for that of a new window.
  AnunciadorVentana nuevo(carpeta.Ruta());
  EXPECT_EQ(TituloAnunciado(carpeta.Ruta()), "");
}

TEST(CanalVentana, CuentaElEstadoDeLaLecturaConSuPidYUnSelloPorSegundoALoMas) {
  using namespace std::chrono_literals;
  CarpetaTemporal carpeta;
  const std::chrono::steady_clock::time_point t0(1000s);
  auto ahora = t0;
  AnunciadorVentana anunciador(carpeta.Ruta(), [&] { return ahora; });
  ASSERT_TRUE(anunciador.Anunciar("Zunel VEX"));
  const auto leer = [&] { return LeerCanal(carpeta.Ruta()).value_or(CanalVentana{"muerto"}); };
  EXPECT_EQ(leer().pid, ::getpid());
  EXPECT_EQ(leer().lectura, EstadoLectura::Iniciando);

  // Start-up stays "starting" with Timer1 on, until the first cycle.
  anunciador.Lectura(true);
  EXPECT_EQ(leer().lectura, EstadoLectura::Iniciando);
  anunciador.CicloCompleto();
  EXPECT_EQ(leer().lectura, EstadoLectura::Leyendo);
  EXPECT_EQ(leer().ultimoCiclo, t0);

  // Cycles less than a second apart write nothing new.
  ahora = t0 + 400ms;
  anunciador.CicloCompleto();
  EXPECT_EQ(leer().ultimoCiclo, t0);
  ahora = t0 + 1s;
  anunciador.CicloCompleto();
  EXPECT_EQ(leer().ultimoCiclo, t0 + 1s);

  ahora = t0 + 10s;
  anunciador.Lectura(false);
  EXPECT_EQ(leer().lectura, EstadoLectura::Detenida);
  // Reading switched on again counts from that moment, before any cycle.
  ahora = t0 + 20s;
  anunciador.Lectura(true);
  EXPECT_EQ(leer().lectura, EstadoLectura::Leyendo);
  EXPECT_EQ(leer().ultimoCiclo, t0 + 20s);

  // The caption keeps the first line, where older readers look.
  ASSERT_TRUE(anunciador.Anunciar("Zunel VEX (admin)"));
  EXPECT_EQ(TituloAnunciado(carpeta.Ruta()), "Zunel VEX (admin)");
  const std::string texto = carpeta.Leer("pravik.ventana");
  EXPECT_EQ(texto.substr(0, texto.find('\n')), "Zunel VEX (admin)");
  EXPECT_EQ(leer().ultimoCiclo, t0 + 20s);
}

TEST(CanalVentana, UnCanalDeUnAnunciadorAntiguoSeLeeComoIniciando) {
  CarpetaTemporal carpeta;
  AnunciadorVentana anunciador(carpeta.Ruta());
  carpeta.Escribir("pravik.ventana", "Zunel VEX");  // the caption alone, as before
  const auto canal = LeerCanal(carpeta.Ruta());
  ASSERT_TRUE(canal.has_value());
  EXPECT_EQ(canal->titulo, "Zunel VEX");
  EXPECT_EQ(canal->lectura, EstadoLectura::Iniciando);
  EXPECT_EQ(canal->pid, 0);
}

}  // namespace
}  // namespace zunel::prueba
