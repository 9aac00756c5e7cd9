#pragma once
// For tests only: the engine's calls run to their end on the Qt event loop, as if they waited.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "acquisition/motor_adquisicion.h"

namespace zunel::prueba {

// Runs the event loop until `listo`; false when it still does not hold after `limite`.
inline bool CorrerHasta(const std::function<bool()>& listo,
                        std::chrono::milliseconds limite = std::chrono::seconds(30)) {
  const auto fin = std::chrono::steady_clock::now() + limite;
  // Wakes the loop now and then, so that the limit is seen even when nothing else happens.
  QTimer latido;
  latido.start(5);
  while (!listo()) {
    if (std::chrono::steady_clock::now() >= fin) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// Lets what is due now run: alarms set for now and the received bytes already announced.
inline void CorrerPendientes() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

inline int32_t LeerRegistro(MaestroModbus& m, int32_t direccion, int32_t registro,
                            int32_t cantidad) {
  std::optional<int32_t> valor;
  m.Leer(direccion, registro, cantidad,
         [&](std::span<const int32_t> v, bool) { valor = v.empty() ? kSinLectura : v[0]; });
  EXPECT_TRUE(CorrerHasta([&] { return valor.has_value(); }));
  return valor.value_or(kSinLectura);
}
inline int32_t LeerRegistro(MaestroModbus& m, int32_t direccion, int32_t registro, int32_t cantidad,
                            std::vector<uint8_t>&) {
  return LeerRegistro(m, direccion, registro, cantidad);
}

// False when the slave refused the run as such.
inline bool LeerRegistros(MaestroModbus& m, int32_t direccion, int32_t registro,
                          std::span<int32_t> valores) {
  std::optional<bool> admitida;
  m.Leer(direccion, registro, static_cast<int32_t>(valores.size()),
         [&](std::span<const int32_t> v, bool rechazada) {
           std::copy_n(v.begin(), std::min(v.size(), valores.size()), valores.begin());
           admitida = !rechazada;
         });
  EXPECT_TRUE(CorrerHasta([&] { return admitida.has_value(); }));
  return admitida.value_or(false);
}

inline int32_t EscribirRegistro(MaestroModbus& m, int32_t direccion, int32_t registro,
                                int32_t cantidad, int16_t valor) {
  std::optional<int32_t> eco;
  m.Escribir(direccion, registro, cantidad, valor, [&](int32_t e) { eco = e; });
  EXPECT_TRUE(CorrerHasta([&] { return eco.has_value(); }));
  return eco.value_or(kSinLectura);
}

inline int32_t LeerPunto(LectorPuntos& lector, int32_t direccion, int32_t tipo, int32_t cantidad) {
  std::optional<int32_t> valor;
  lector.LeerPunto(direccion, tipo, cantidad, [&](int32_t v) { valor = v; });
  EXPECT_TRUE(CorrerHasta([&] { return valor.has_value(); }));
  return valor.value_or(kSinLectura);
}

// One whole cycle: started, and run until CicloEnCurso is clear again.
inline void CorrerCiclo(MotorAdquisicion& motor) {
  motor.ciclo.CicloLectura();
  EXPECT_TRUE(CorrerHasta([&] { return !motor.estado.CicloEnCurso; }));
}

// A tick and the cycle it started, with the rest of the tick after it.
inline void CorrerTick(MotorAdquisicion& motor) {
  motor.ciclo.TickTimer1();
  EXPECT_TRUE(CorrerHasta([&] { return !motor.estado.CicloEnCurso; }));
}

}  // namespace zunel::prueba
