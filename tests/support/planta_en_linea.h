#pragma once
// The real engine on real serial lines: simplanta's slaves on two ptys, opened by QSerialPort.

#include <gtest/gtest.h>

#include "acquisition/motor_adquisicion.h"
#include "platform/qt/linea_serie_qt.h"
#include "tests/support/carpeta_temporal.h"
#include "tests/support/fakes.h"
#include "tests/support/pasos_contados.h"
#include "tests/support/sincrono.h"
#include "tools/simplanta/planta.h"
#include "tools/simplanta/simulador.h"

namespace zunel::prueba {

class PlantaEnLinea : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string enlace0 = conEnlaces ? (carpeta / "linea0").string() : "";
    const std::string enlace1 = conEnlaces ? (carpeta / "linea1").string() : "";
    ASSERT_TRUE(simulador.Iniciar({{baudios, std::chrono::microseconds(2000), enlace0},
                                   {baudios, std::chrono::microseconds(2000), enlace1}}));
    motor.controles.Textcom = {conEnlaces ? enlace0 : simulador.RutaEsclava(0),
                               conEnlaces ? enlace1 : simulador.RutaEsclava(1)};
    motor.controles.Textcomcfg = {Ajustes(), Ajustes()};
    motor.estado.ValorFalsoDesde = 9999;
    motor.puertos.Estado.EstadoIconos = -1;
    motor.puertos.AbrirPuerto(0);
    motor.puertos.AbrirPuerto(1);
    ASSERT_TRUE(linea0.EstaAbierta());
    ASSERT_TRUE(linea1.EstaAbierta());
    // Every text offered to the alarm becomes a box, so tests see them all.
    motor.puertos.Estado.AvisarCadaDesconexion = true;
    ui.alMostrar = [this] {
      motor.puertos.Estado.YaAvisado = false;
      motor.puertos.Estado.CuandoUltimoAviso.reset();
    };
  }

  void AgregarPunto(int16_t direccion, int16_t tipo, std::string nombre = "") {
    auto& p = motor.tabla.Lecturas[motor.tabla.NumLecturas++];
    p = Lectura{direccion, tipo, 0, 0, std::move(nombre)};
  }

  std::string Ajustes() const { return std::to_string(baudios) + ",N,8,1"; }

  // The failure texts offered since the last call.
  std::vector<std::string> Avisos() {
    std::vector<std::string> textos;
    for (auto& [titulo, texto] : ui.mensajes) textos.push_back(texto.substr(0, texto.find('\r')));
    ui.mensajes.clear();
    return textos;
  }

  int baudios = 19200;  // a fixture may set it in its constructor
  // The lines opened by symlinks, as an installer names an adapter, so that one can be
  // replugged (simulador.Reconectar) and found again at the same path.
  bool conEnlaces = false;
  simplanta::Planta planta;
  simplanta::Simulador simulador{planta};
  LineaSerieQt linea0, linea1;
  InterfazFalsa ui;
  RelojPrueba reloj;
  ProcesosFalsos procesos;
  PasosContados pasos;
  CarpetaTemporal carpeta;
  MotorAdquisicion motor{{&linea0, &linea1}, ui, reloj, procesos, pasos, carpeta.Ruta()};
};

}  // namespace zunel::prueba
