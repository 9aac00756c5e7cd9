#pragma once
// Small stand-ins for the facilities that only a fake can put in a chosen state.

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/interfaz_usuario.h"
#include "platform/procesos.h"
#include "platform/qt/reloj_qt.h"
#include "platform/reloj.h"

namespace zunel::prueba {

class InterfazFalsa : public InterfazUsuario {
 public:
  bool VentanaVisible() const override { return visible; }
  bool BandejaDisponible() const override { return bandeja; }
  bool CargarIconoBandeja(const std::string& ruta) override {
    iconosPedidos.push_back(ruta);
    if (!iconoDisponible) return false;
    icono = ruta;
    return true;
  }
  // The operator presses OK at once, unless `cajasAbiertas`: then the boxes stay open until
  // CerrarCajas.
  void MostrarMensaje(const std::string& titulo, const std::string& texto,
                      std::function<void()> alCerrar = {}) override {
    mensajes.emplace_back(titulo, texto);
    if (alMostrar) alMostrar();
    if (!cajasAbiertas) {
      if (alCerrar) alCerrar();
    } else if (alCerrar) {
      porCerrar.push_back(std::move(alCerrar));
    }
  }
  void CerrarCajas() {
    auto cerrar = std::move(porCerrar);
    porCerrar.clear();
    for (auto& f : cerrar) f();
  }

  bool visible = true;
  bool bandeja = true;
  bool cajasAbiertas = false;
  bool iconoDisponible = true;
  std::function<void()> alMostrar;
  std::string icono;
  std::vector<std::string> iconosPedidos;
  std::vector<std::pair<std::string, std::string>> mensajes;
  std::vector<std::function<void()>> porCerrar;
};

// Real monotonic time and alarms on the Qt event loop (the serial lines are real), and a
// settable wall clock.
class RelojPrueba : public RelojQt {
 public:
  FechaHora HoraLocal() override {
    FechaHora f = hora;
    if (alLeerHora) alLeerHora(hora);
    return f;
  }

  FechaHora hora{2026, 12, 17, 9, 5, 3, 0};
  // Called after each reading of the wall clock, to move it.
  std::function<void(FechaHora&)> alLeerHora;
};

class ProcesosFalsos : public Procesos {
 public:
  bool IniciarPrograma(const std::string& programa,
                       const std::vector<std::string>& argumentos) override {
    iniciados.emplace_back(programa, argumentos);
    return true;
  }
  std::vector<std::pair<std::string, std::vector<std::string>>> iniciados;
};

}  // namespace zunel::prueba
