// CicloLectura over 100 points on two simulated lines at 9600 baud, against the line's limit.
// Prints points per second, the limit for the same transactions, CPU time per cycle, and
// as its last line "ratio <achieved / limit>". With --monitor the frame monitor is on.
#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "acquisition/motor_adquisicion.h"
#include "bench/correr.h"
#include "bench/simplanta_proceso.h"
#include "bench/sin_ventana.h"
#include "platform/qt/linea_serie_qt.h"

namespace {

using namespace zunel;

double CpuProceso() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

constexpr int kBaudios = 9600;
constexpr double kGiroMs = 5.0;
constexpr int kPuntos = 100;
constexpr int kCiclos = 5;

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const bool conMonitor = QCoreApplication::arguments().contains("--monitor");
  QTemporaryDir carpeta;
  const std::filesystem::path dir = carpeta.path().toStdString();

  // The plant: on each line 25 analog modules (two reads a point) and 25 digital ones.
  std::ofstream config(dir / "planta.conf");
  config << "baud " << kBaudios << "\nturnaround " << kGiroMs << "\n";
  for (int linea = 0; linea < 2; ++linea)
    for (int i = 1; i <= kPuntos / 2; ++i)
      config << (i % 2 ? "analog " : "digital ") << linea << " " << i << " " << 100 + i << "\n";
  config.close();

  QProcess simplanta;
  if (!bench::IniciarSimplanta(simplanta, dir, dir / "planta.conf")) return 1;

  bench::MotorEnPlanta banco(dir);
  if (!banco.Abrir()) return 1;
  auto& motor = banco.motor;
  int transacciones = 0;
  for (int linea = 0; linea < 2; ++linea)
    for (int i = 1; i <= kPuntos / 2; ++i) {
      auto& p = motor.tabla.Lecturas[motor.tabla.NumLecturas++];
      p = Lectura{static_cast<int16_t>(linea * 250 + i), static_cast<int16_t>(i % 2 ? 1 : 2), 0, 0,
                  ""};
      transacciones += i % 2 ? 2 : 1;
    }

  motor.diagnostico.monitor.Activar(conMonitor);
  bench::CorrerCiclo(motor);  // warm-up
  bench::SondaEventos sonda;
  sonda.Activar(true);
  const double cpu0 = CpuProceso();
  const auto t0 = std::chrono::steady_clock::now();
  for (int c = 0; c < kCiclos; ++c) bench::CorrerCiclo(motor);
  const double segundos =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / kCiclos;
  const double cpu = (CpuProceso() - cpu0) / kCiclos;

  int malos = 0;
  for (int i = 0; i < motor.tabla.NumLecturas; ++i) malos += motor.tabla.Lecturas[i].Valor == -555;

  // A read: 8-byte request, 7-byte reply, a 3.5-character silence after each, the turnaround.
  const double caracter = 10.0 / kBaudios;
  const double limiteTransaccion = (8 + 7 + 2 * 3.5) * caracter + kGiroMs / 1000.0;
  const double limiteCiclo = transacciones * limiteTransaccion;
  const double tasa = kPuntos / segundos;
  const double tasaLimite = kPuntos / limiteCiclo;

  std::printf("points            %d (%d transactions a cycle, %d failed readings)\n", kPuntos,
              transacciones, malos);
  std::printf("cycle             %.3f s\n", segundos);
  std::printf("rate              %.2f points/s\n", tasa);
  std::printf("line limit        %.2f points/s (%.2f ms a read, %.3f s a cycle)\n", tasaLimite,
              limiteTransaccion * 1000, limiteCiclo);
  std::printf("cpu per cycle     %.4f s (%.1f %% of the cycle)\n", cpu, 100 * cpu / segundos);
  std::printf("longest stretch without window events  %.1f ms\n", sonda.MaximoMs());
  std::printf("frame monitor     %s (%llu frames noted)\n", conMonitor ? "on" : "off",
              static_cast<unsigned long long>(motor.diagnostico.monitor.Anotadas()));
  std::printf("ratio %.3f\n", tasa / tasaLimite);

  simplanta.terminate();
  simplanta.waitForFinished(3000);
  return malos == 0 ? 0 : 2;
}
