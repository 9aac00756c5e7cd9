// Pravik's window channel: alive exactly while its announcer is, whatever ends it.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zunel::prueba
