// The built pravik with 1201 points on two simulated lines and the embedded database: its
// resident memory, and the time from its start to the first request of its first cycle.
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/programa_en_carpeta.h"
#include "tools/simplanta/planta.h"
#include "tools/simplanta/simulador.h"

namespace {

long ResidenteKb(qint64 pid) {
  std::ifstream estado("/proc/" + std::to_string(pid) + "/status");
  std::string linea;
  while (std::getline(estado, linea))
    if (linea.rfind("VmRSS:", 0) == 0) return std::stol(linea.substr(6));
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace std::chrono;
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  const std::filesystem::path carpeta = dir.path().toStdString();

  // 247 controllers a line answer every type: 1201 distinct points of types 1, 2 and 3.
  simplanta::Planta planta;
  planta.GuardarTramas(false);
  std::vector<std::pair<int, int>> puntos;
  for (int linea = 0; linea < 2; ++linea)
    for (int d = 1; d <= 247; ++d)
      planta.AgregarControlador(linea, static_cast<uint8_t>(d), 50, 20);
  for (int tipo = 1; tipo <= 3 && puntos.size() < 1201; ++tipo)
    for (int linea = 0; linea < 2 && puntos.size() < 1201; ++linea)
      for (int d = 1; d <= 247 && puntos.size() < 1201; ++d)
        puntos.emplace_back(linea * 250 + d, tipo);

  std::atomic<long long> primerPedido{0};
  std::atomic<long> pedidos{0};
  simplanta::Simulador simulador(planta);
  simulador.AlPedido([&](int, const std::vector<uint8_t>&, const std::vector<uint8_t>&) {
    ++pedidos;
    long long cero = 0;
    primerPedido.compare_exchange_strong(cero, steady_clock::now().time_since_epoch().count());
  });
  if (!simulador.Iniciar({{115200, microseconds(500), ""}, {115200, microseconds(500), ""}}))
    return 1;
  if (!zunel::prueba::CrearPlanta(carpeta, puntos)) return 1;
  zunel::prueba::PrepararCarpetaPravik(ZUNEL_PRAVIK, carpeta, simulador.RutaEsclava(0),
                                       simulador.RutaEsclava(1), "115200,N,8,1");

  QProcess pravik;
  const auto inicio = steady_clock::now();
  zunel::prueba::IniciarOffscreen(pravik, carpeta);
  if (!pravik.waitForStarted(5000)) return 1;
  while (primerPedido == 0 && steady_clock::now() - inicio < seconds(30))
    std::this_thread::sleep_for(milliseconds(1));
  const double arranque =
      duration<double>(steady_clock::time_point(steady_clock::duration(primerPedido.load())) -
                       inicio)
          .count();
  // Two whole cycles at least (a point of type 1 takes two requests), so the trend has taken
  // the table and allocated its rings; their size does not grow as they fill.
  const long porCiclo = static_cast<long>(puntos.size()) * 4 / 3;
  std::this_thread::sleep_for(seconds(8));
  while (pedidos < 2 * porCiclo && steady_clock::now() - inicio < seconds(90))
    std::this_thread::sleep_for(milliseconds(100));
  const long kb = ResidenteKb(pravik.processId());
  pravik.terminate();
  if (!pravik.waitForFinished(5000)) pravik.kill();

  std::printf("points                 %zu\n", puntos.size());
  std::printf(
      "start to first cycle   %.3f s (Timer1's first tick comes 1 s after reading is enabled)\n",
      arranque);
  std::printf("requests before RSS    %ld (about %ld cycles)\n", pedidos.load(),
              pedidos.load() / porCiclo);
  std::printf(
      "resident memory        %.1f MB (with the trend's rings; bench_tendencia: their\n"
      "                       size after 24 h and the window's share)\n",
      kb / 1024.0);
  return 0;
}
