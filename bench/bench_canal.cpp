// The window channel's cost to pravik's cycle: a cycle's report when the stamp is written (one
// temporary file renamed over the channel), when it is merged with the last one (under a second
// apart), and a check's read by the watchdog. Prints microseconds per operation.
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

#include "platform/ventanas/anunciador_ventana.h"

namespace {

using Reloj = std::chrono::steady_clock;

template <class Operacion>
double Microsegundos(int veces, Operacion&& operacion) {
  const auto t0 = Reloj::now();
  for (int i = 0; i < veces; ++i) operacion();
  return std::chrono::duration<double, std::micro>(Reloj::now() - t0).count() / veces;
}

}  // namespace

int main() {
  QTemporaryDir dir;
  const std::filesystem::path carpeta = dir.path().toStdString();
  auto ahora = Reloj::now();
  zunel::AnunciadorVentana anunciador(carpeta, [&] { return ahora; });
  anunciador.Anunciar("Zunel VEX");
  constexpr int kVeces = 5000;

  const double escrito = Microsegundos(kVeces, [&] {
    ahora += std::chrono::seconds(2);
    anunciador.CicloCompleto();
  });
  const double fusionado = Microsegundos(kVeces, [&] {
    ahora += std::chrono::microseconds(10);
    anunciador.CicloCompleto();
  });
  const double leido = Microsegundos(kVeces, [&] { (void)zunel::LeerCanal(carpeta); });
  std::printf("ciclo_con_sello_us %.1f\nciclo_fusionado_us %.3f\nlectura_vigilante_us %.1f\n",
              escrito, fusionado, leido);
}
