#pragma once
// Stand-ins for the window and the process starter, for benchmarks that run the logic alone.

#include <QCoreApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/interfaz_usuario.h"
#include "platform/procesos.h"

namespace zunel::bench {

class SinVentana : public InterfazUsuario {
 public:
  bool VentanaVisible() const override { return true; }
  bool BandejaDisponible() const override { return false; }
  bool CargarIconoBandeja(const std::string&) override { return true; }
  void MostrarMensaje(const std::string&, const std::string& texto,
                      std::function<void()> alCerrar = {}) override {
    std::fprintf(stderr, "%s\n", texto.c_str());
    if (alCerrar) alCerrar();
  }
};

class SinProcesos : public Procesos {
 public:
  bool IniciarPrograma(const std::string&, const std::vector<std::string>&) override {
    return false;
  }
};

}  // namespace zunel::bench
