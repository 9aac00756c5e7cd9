#pragma once
// pravik's console on the real engine, store and settings file: simplanta's lines, an embedded
// database and pravik.ini in the test's program folder.

#include <gtest/gtest.h>

#include "console/consola_pravik.h"
#include "tests/store/base_prueba.h"
#include "tests/support/contar.h"
#include "tests/support/planta_en_linea.h"
#include "tests/support/sincrono.h"

namespace zunel::prueba {

class ConsolaEnPlanta : public PlantaEnLinea {
 protected:
  void Ini(const std::string& contenido) {
    carpeta.Escribir("pravik.ini", "[Configuracion]\n" + contenido);
  }
  // Settings for a start against the simulated lines and an embedded database.
  std::string Planta() const {
    return "dbprovider=SQLite\ndbbase=nodera.db\ndbserver=;;\ncom=" + simulador.RutaEsclava(0) +
           "\ncomcfg=" + Ajustes() + "\ncom2=" + simulador.RutaEsclava(1) +
           "\ncom2cfg=" + Ajustes() + "\n";
  }
  // The whole start-up: the attempts at the database after the first run on the event loop.
  // Five failed SQL Server logons take minutes.
  void Iniciar() {
    consola.Iniciar();
    ASSERT_TRUE(CorrerHasta([&] { return !consola.IniciandoAun(); }, std::chrono::minutes(4)));
  }
  int Contar(const std::string& texto) const {
    return prueba::Contar(motor.controles.TextDebug, texto);
  }
  std::string Celda(int fila, int columna) { return controles.grilla.Texto(fila, columna); }
  // The operator's login with the delivered password, which the guarded panels' saves need.
  void Entrar() {
    controles.txtusuario = "admin";
    controles.txtpassword = kClaveEntrega;
    consola.Login();
    ASSERT_EQ(consola.UsuarioActual, "admin");
  }

  // Short, so that the attempts that fail do not hold the tests up.
  static constexpr std::chrono::milliseconds kPausaIntentos{20};

  BaseDePrueba base{motor, ui, reloj, carpeta.Ruta()};
  ArchivoAjustes ajustes{carpeta / "pravik.ini"};
  Secretos secretos{carpeta.Ruta(), "zunel.key"};
  MRegistry registro{ajustes, secretos};
  ControlesConsola controles;
  std::vector<std::string> titulos;
  std::vector<FechaHora> fechas;
  ClaveOperador claveOperador{ajustes};
  ConsolaPravik consola{
      {controles, motor, base.almacen, base.saf, registro, ui, reloj, carpeta.Ruta(), claveOperador,
       [this](const FechaHora& f) { fechas.push_back(f); },
       [this](const std::string& t) { titulos.push_back(t); }, "PLANTA1", kPausaIntentos}};
};

}  // namespace zunel::prueba
