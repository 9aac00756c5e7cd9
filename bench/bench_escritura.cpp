// The write-back queue's latency on a plant of 100 controllers, 50 on each line, read grouped at
// 9600 baud against simplanta: from the insert of a row into zunelescrituras to its write request
// handed to the line, over 20 writes inserted at random moments while the program's tick,
// cycles and queue run as they do in pravik (the embedded database, Timer1 every second).
// Prints each latency, the median and, as its last line, "latencia_escritura_ms <median>".
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench/correr.h"
#include "bench/simplanta_proceso.h"
#include "bench/sin_ventana.h"
#include "platform/db/base_datos_qt.h"
#include "store/almacen_datos.h"

namespace {

using namespace zunel;
using Reloj_ = std::chrono::steady_clock;

constexpr int kBaudios = 9600;
constexpr int kPorLinea = 50;
constexpr int kEscrituras = 20;

// A serial line that notes when a write request (function 16) is handed to it.
class LineaEspia final : public LineaSerie {
 public:
  bool Abrir(const std::string& r, const std::string& c) override { return linea_.Abrir(r, c); }
  void Cerrar() override { linea_.Cerrar(); }
  bool EstaAbierta() const override { return linea_.EstaAbierta(); }
  size_t DescartarEntrada(std::vector<uint8_t>& d) override { return linea_.DescartarEntrada(d); }
  bool Escribir(std::span<const uint8_t> bytes) override {
    // Stamped before the bytes are passed on, so the time the real line spends in Escribir is left
    // out. The callback is tested because it stays empty until main sets it, and calling an empty
    // std::function throws.
    if (bytes.size() > 1 && bytes[1] == 16 && alEscribir) alEscribir(Reloj_::now());
    return linea_.Escribir(bytes);
  }
  void LeerDisponible(std::vector<uint8_t>& d) override { linea_.LeerDisponible(d); }
  void AlRecibir(std::function<void()> a) override { linea_.AlRecibir(std::move(a)); }
  ConfigSerie Config() const override { return linea_.Config(); }
  std::function<void(Reloj_::time_point)> alEscribir;

 private:
  LineaSerieQt linea_;
};

// Members are built in declaration order: the lines, window, clock and processes come before the
// motor that takes them, and the connections and saf before almacen. The exception is pasos, which
// is handed almacen before it is built, so its constructor may bind to it but not use it.
struct Banco {
  explicit Banco(const std::filesystem::path& dir) : carpeta(dir) {}
  std::filesystem::path carpeta;
  LineaEspia l0, l1;
  bench::SinVentana ui;
  RelojQt reloj;
  bench::SinProcesos procesos;
  PasosAlmacen pasos{almacen, nullptr};
  MotorAdquisicion motor{{&l0, &l1}, ui, reloj, procesos, pasos, carpeta};
  BaseDatosQt conexion, access;
  ListaSaf saf;
  AlmacenDatos almacen{conexion, access, motor, saf, ui, reloj, carpeta, nullptr};
};

// Takes a copy because it sorts, leaving the caller's order alone. With an even number of values
// it returns the upper middle one: for 20, the eleventh smallest. An empty list gives 0.
double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Declared before the simulator and the bench, so the folder with their files is removed only
  // after both are gone.
  QTemporaryDir carpeta;
  const std::filesystem::path dir = carpeta.path().toStdString();
  std::ofstream config(dir / "planta.conf");
  config << "baud " << kBaudios << "\nturnaround 5\n";
  for (int linea = 0; linea < 2; ++linea)
    for (int i = 1; i <= kPorLinea; ++i) config << "controller " << linea << " " << i << " 50 40\n";
  // Closed here so that the whole plant is on disk before the simulator is started on it.
  config.close();
  QProcess simplanta;
  if (!bench::IniciarSimplanta(simplanta, dir, dir / "planta.conf")) return 1;

  Banco banco(dir);
  auto& motor = banco.motor;
  auto& almacen = banco.almacen;
  almacen.controles.txtProvider = "SQLite";
  almacen.controles.Textdbbase = "nodera.db";
  almacen.conexionBase.ConectarBaseDatos();
  if (almacen.estado.EstadoConexion != 1) {
    std::fprintf(stderr, "the embedded database did not open\n");
    return 1;
  }
  motor.estado.ValorFalsoDesde = 9999;
  motor.controles.Textcom = {(dir / "com1").string(), (dir / "com2").string()};
  motor.puertos.AbrirPuerto(0);
  motor.puertos.AbrirPuerto(1);
  if (!banco.l0.EstaAbierta() || !banco.l1.EstaAbierta()) {
    std::fprintf(stderr, "the simulated lines did not open\n");
    return 1;
  }
  // Fills the table with modules 1 to 50 for the first line and 251 to 300 for the second.
  motor.tabla.NumLecturas = 0;
  for (int linea = 0; linea < 2; ++linea)
    for (int i = 1; i <= kPorLinea; ++i)
      motor.tabla.Lecturas[motor.tabla.NumLecturas++] =
          Lectura{static_cast<int16_t>(linea * 250 + i), 1, 0, 0, ""};
  motor.ciclo.LineasALaVez = true;
  motor.lector.FijarLecturaAgrupada(true);
  if (almacen.persistencia.ReiniciarLecturas()) return 1;

  // Timer1, as the window runs it.
  motor.controles.Timer1Habilitado = true;
  QTimer timer1;
  QObject::connect(&timer1, &QTimer::timeout, [&] { motor.ciclo.TickTimer1(); });
  timer1.start(1000);
  bench::SondaEventos sonda;
  sonda.Activar(true);
  // A first tick by hand, so that the program does not idle for a second until the timer fires.
  motor.ciclo.TickTimer1();

  // A fixed seed, so that runs of the same build draw the same waits and can be compared.
  std::mt19937 azar(12345);
  std::uniform_int_distribution<int> espera(0, 1500);
  std::vector<double> latencias;
  // Holds the insert time while a write is under way and is empty otherwise. Only one write is
  // pending at a time, which is what lets a request seen on either line be matched to its row
  // without looking at its contents.
  std::optional<Reloj_::time_point> insertada;
  auto alEscribir = [&](Reloj_::time_point t) {
    // Once the first request has closed the measurement, further function 16 frames are ignored
    // until the next insert.
    if (!insertada) return;
    latencias.push_back(std::chrono::duration<double, std::milli>(t - *insertada).count());
    insertada.reset();
  };
  banco.l0.alEscribir = alEscribir;
  banco.l1.alEscribir = alEscribir;
  QTimer proxima;
  proxima.setSingleShot(true);
  int insertadas = 0;
  QObject::connect(&proxima, &QTimer::timeout, [&] {
    // Writes alternate between the lines: insert 0 goes to module 1, insert 1 to 252, insert 2 to
    // 3, and insert 19 to 270.
    const int modulo =
        insertadas % 2 == 0 ? 1 + insertadas % kPorLinea : 250 + 1 + insertadas % kPorLinea;
    // Set before the insert, so the latency includes the database's own time and the callback
    // finds the mark however soon the request goes out.
    insertada = Reloj_::now();
    banco.conexion.EjecutarConValores(
        "INSERT INTO zunelescrituras (escrituradirmodulo, escrituradirmemoria, escrituravalor) "
        "VALUES (?, ?, ?)",
        {std::to_string(modulo), std::string("876"), std::to_string(30 + insertadas)});
    ++insertadas;
  });
  // The next write at a random moment once the last one has gone out.
  const auto fin = Reloj_::now() + std::chrono::minutes(3);
  // The condition also drives the test: it arms the next insert when none is pending, none is
  // scheduled and some are left. It ends after the last write has been seen, or at the deadline if
  // a write never reaches a line.
  bench::CorrerHasta([&] {
    if (!insertada && !proxima.isActive() && insertadas < kEscrituras) proxima.start(espera(azar));
    return (insertadas == kEscrituras && !insertada) || Reloj_::now() > fin;
  });
  // The timer stops first, so no further tick can start work while the running cycle and write are
  // awaited. Only then are the simulator ended and the bench destroyed.
  timer1.stop();
  bench::CorrerHasta([&] { return !motor.estado.CicloEnCurso && !motor.estado.EscrituraEnCurso; });

  std::printf("controllers %d (%d a line), grouped, %d baud; %d writes at random moments\n",
              2 * kPorLinea, kPorLinea, kBaudios, kEscrituras);
  std::printf("latencies ms:");
  for (double l : latencias) std::printf(" %.0f", l);
  std::printf("\nlongest stretch without window events  %.1f ms\n", sonda.MaximoMs());
  std::printf("latencia_escritura_ms %.0f\n", Mediana(latencias));
  simplanta.terminate();
  simplanta.waitForFinished(3000);
  // Returns 0 only if all 20 writes were timed. Reaching the deadline with some missing gives 2,
  // though the median of the others is still printed; a failed setup gives 1.
  return static_cast<int>(latencias.size()) == kEscrituras ? 0 : 2;
}
