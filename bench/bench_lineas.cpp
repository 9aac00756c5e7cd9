// The cycle over 240 analog points with status, 120 on each line, against simplanta at 9600
// baud: one line after the other with two requests a point; both lines at once; both at once
// with value and status in one request; and libmodbus reading the same count-2 requests one
// after the other, as its applications do. Then a plant of 200 grouped points with every tenth
// module silent on each line, the two lines' silences in different places: each line alone
// against both at once ("independencia"), and with espera_modulo_caido=10 a cycle that leaves
// the dead modules out against the same plant all answering ("caidos"). A 1 ms timer probes the
// event loop throughout ("eventos_max_ms"). Then 480 grouped points on four lines at once against
// the two-request limit of one line after the other ("speedup4"), and the 240-point plant over two
// rtu+tcp:// gateways against the same plant on serial lines ("tcp_ratio"). Prints the median
// cycle of three each, the CPU time a cycle, the limits of the two-request way, then the figures
// as its last lines.
#include <modbus/modbus.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "acquisition/motor_adquisicion.h"
#include "bench/correr.h"
#include "bench/simplanta_proceso.h"
#include "bench/sin_ventana.h"
#include "platform/qt/linea_serie_qt.h"

namespace {

using namespace zunel;

constexpr int kBaudios = 9600;
constexpr double kGiroMs = 5.0;
constexpr int kPorLinea = 120;
constexpr int kCiclos = 3;

double CpuProceso() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

struct Medida {
  double mediana = 0, cpu = 0;
  int malos = 0;
};

// Runs `ciclo` three times; `malos` tells the failed readings of the last one.
Medida Medir(const std::function<void()>& ciclo, const std::function<int()>& malos) {
  std::vector<double> tiempos;
  const double cpu0 = CpuProceso();
  for (int c = 0; c < kCiclos; ++c) {
    const auto t0 = std::chrono::steady_clock::now();
    ciclo();
    tiempos.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(tiempos.begin(), tiempos.end());
  return {tiempos[kCiclos / 2], (CpuProceso() - cpu0) / kCiclos, malos()};
}

// The plant of `config` served by its own simplanta, its lines as `modos` says (see
// IniciarSimplanta), for as long as `medir` runs on it.
bool EnPlanta(const std::function<void(std::ofstream&)>& config,
              const std::function<void(bench::MotorEnPlanta&)>& medir,
              const std::vector<std::string>& modos = {"", ""}) {
  QTemporaryDir carpeta;
  const std::filesystem::path dir = carpeta.path().toStdString();
  std::ofstream archivo(dir / "planta.conf");
  archivo << "baud " << kBaudios << "\nturnaround " << kGiroMs << "\n";
  config(archivo);
  archivo.close();
  QProcess simplanta;
  std::vector<std::string> textos;
  if (!bench::IniciarSimplanta(simplanta, dir, dir / "planta.conf", modos, textos)) return false;
  bool abierta = false;
  {
    bench::MotorEnPlanta banco(dir);
    abierta = banco.Abrir(textos);
    if (abierta) medir(banco);
  }
  simplanta.terminate();
  simplanta.waitForFinished(3000);
  return abierta;
}

constexpr int kSilencioPorLinea = 100;
// Every tenth module silent, at different places on the two lines.
bool Silencioso(int linea, int i) {
  return i % 10 == (linea == 0 ? 3 : 8);
}

// libmodbus on one line: connected at 9600,N,8,1, or nothing.
modbus_t* Conectar(const std::filesystem::path& ruta) {
  modbus_t* ctx = modbus_new_rtu(ruta.c_str(), kBaudios, 'N', 8, 1);
  if (ctx && modbus_connect(ctx) == 0) return ctx;
  if (ctx) modbus_free(ctx);
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  bench::SondaEventos sonda;
  QTemporaryDir carpeta;
  const std::filesystem::path dir = carpeta.path().toStdString();

  std::ofstream config(dir / "planta.conf");
  config << "baud " << kBaudios << "\nturnaround " << kGiroMs << "\n";
  for (int linea = 0; linea < 2; ++linea)
    for (int i = 1; i <= kPorLinea; ++i)
      config << "analog " << linea << " " << i << " " << 100 + i << " 2\n";
  config.close();
  QProcess simplanta;
  if (!bench::IniciarSimplanta(simplanta, dir, dir / "planta.conf")) return 1;

  bench::MotorEnPlanta banco(dir);
  if (!banco.Abrir()) return 1;
  auto& motor = banco.motor;
  for (int linea = 0; linea < 2; ++linea)
    for (int i = 1; i <= kPorLinea; ++i)
      motor.tabla.Lecturas[motor.tabla.NumLecturas++] =
          Lectura{static_cast<int16_t>(linea * 250 + i), 1, 0, 0, ""};
  const int puntos = motor.tabla.NumLecturas;
  auto malosTabla = [&] {
    int n = 0;
    for (int i = 0; i < puntos; ++i)
      n += motor.tabla.Lecturas[i].Valor != 100 + (i % kPorLinea) + 1;
    return n;
  };

  auto cicloMotor = [&](bool aLaVez, bool agrupada) {
    motor.ciclo.LineasALaVez = aLaVez;
    motor.lector.FijarLecturaAgrupada(agrupada);
    sonda.Activar(true);
    bench::CorrerCiclo(motor);  // warm-up
    const Medida m = Medir([&] { bench::CorrerCiclo(motor); }, malosTabla);
    sonda.Activar(false);
    return m;
  };
  const Medida enOrden = cicloMotor(false, false);
  const Medida aLaVez = cicloMotor(true, false);
  const Medida agrupada = cicloMotor(true, true);

  // The peer master takes the same lines once pravik has let them go.
  motor.puertos.Linea(0).Cerrar();
  motor.puertos.Linea(1).Cerrar();
  modbus_t* ctx[2] = {Conectar(dir / "com1"), Conectar(dir / "com2")};
  if (!ctx[0] || !ctx[1]) {
    std::fprintf(stderr, "libmodbus could not open the simulated lines\n");
    return 1;
  }
  std::vector<int> valoresPar(puntos);
  auto cicloPar = [&] {
    for (int i = 0; i < puntos; ++i) {
      modbus_t* c = ctx[i / kPorLinea];
      uint16_t registros[2] = {0, 0};
      modbus_set_slave(c, i % kPorLinea + 1);
      valoresPar[i] = modbus_read_registers(c, 256, 2, registros) == 2 ? registros[0] : -555;
    }
  };
  cicloPar();  // warm-up
  const Medida par = Medir(cicloPar, [&] {
    int n = 0;
    for (int i = 0; i < puntos; ++i) n += valoresPar[i] != 100 + (i % kPorLinea) + 1;
    return n;
  });
  for (modbus_t* c : ctx) {
    modbus_close(c);
    modbus_free(c);
  }

  simplanta.terminate();
  simplanta.waitForFinished(3000);

  // The plant with silent modules: each line alone, then both at once.
  auto silenciosa = [](bool callar) {
    return [callar](std::ofstream& config) {
      for (int linea = 0; linea < 2; ++linea)
        for (int i = 1; i <= kSilencioPorLinea; ++i) {
          config << "analog " << linea << " " << i << " " << 100 + i << " 2\n";
          if (callar && Silencioso(linea, i))
            config << "fault " << linea << " " << i << " silent\n";
        }
    };
  };
  auto cargar = [](MotorAdquisicion& m, int soloLinea) {
    m.tabla.NumLecturas = 0;
    for (int linea = 0; linea < 2; ++linea) {
      if (soloLinea >= 0 && linea != soloLinea) continue;
      for (int i = 1; i <= kSilencioPorLinea; ++i)
        m.tabla.Lecturas[m.tabla.NumLecturas++] =
            Lectura{static_cast<int16_t>(linea * 250 + i), 1, 0, 0, ""};
    }
    m.ciclo.LineasALaVez = true;
    m.lector.FijarLecturaAgrupada(true);
  };
  auto malosSilencio = [](MotorAdquisicion& m) {
    return [&m] {
      int n = 0;
      for (int k = 0; k < m.tabla.NumLecturas; ++k) {
        const Lectura& p = m.tabla.Lecturas[k];
        const int linea = p.DirModulo > 250, i = p.DirModulo - 250 * linea;
        n += p.Valor != (Silencioso(linea, i) ? -555 : 100 + i);
      }
      return n;
    };
  };
  Medida sola[2], ambas, todasResponden, sinCaidos;
  const bool silencioBien = EnPlanta(silenciosa(true), [&](bench::MotorEnPlanta& b) {
    auto& m = b.motor;
    sonda.Activar(true);
    for (int linea = 0; linea < 2; ++linea) {
      cargar(m, linea);
      bench::CorrerCiclo(m);
      sola[linea] = Medir([&] { bench::CorrerCiclo(m); }, malosSilencio(m));
    }
    cargar(m, -1);
    bench::CorrerCiclo(m);
    ambas = Medir([&] { bench::CorrerCiclo(m); }, malosSilencio(m));
    // espera_modulo_caido=10: three failed cycles put the dead modules to rest; the cycles
    // measured then leave them out.
    m.ciclo.EsperaModuloCaido = 10;
    for (int c = 0; c < 3; ++c) bench::CorrerCiclo(m);
    sinCaidos = Medir([&] { bench::CorrerCiclo(m); }, malosSilencio(m));
    sonda.Activar(false);
  });
  const bool respondenBien = EnPlanta(silenciosa(false), [&](bench::MotorEnPlanta& b) {
    sonda.Activar(true);
    cargar(b.motor, -1);
    bench::CorrerCiclo(b.motor);
    todasResponden =
        Medir([&] { bench::CorrerCiclo(b.motor); },
              [&] {
                int n = 0;
                for (int k = 0; k < b.motor.tabla.NumLecturas; ++k)
                  n += b.motor.tabla.Lecturas[k].Valor != 100 + (k % kSilencioPorLinea) + 1;
                return n;
              });
    sonda.Activar(false);
  });
  if (!silencioBien || !respondenBien) return 1;

  // The grouped plant of `lineas` lines of 120 points, all at once.
  auto agrupadas = [](int lineas) {
    return [lineas](std::ofstream& config) {
      for (int linea = 0; linea < lineas; ++linea)
        for (int i = 1; i <= kPorLinea; ++i)
          config << "analog " << linea << " " << i << " " << 100 + i << " 2\n";
    };
  };
  auto medirAgrupadas = [&](int lineas, Medida& m) {
    return [&, lineas](bench::MotorEnPlanta& b) {
      auto& mt = b.motor;
      mt.tabla.NumLecturas = 0;
      for (int linea = 0; linea < lineas; ++linea)
        for (int i = 1; i <= kPorLinea; ++i)
          mt.tabla.Lecturas[mt.tabla.NumLecturas++] =
              Lectura{static_cast<int16_t>(linea * 250 + i), 1, 0, 0, ""};
      mt.ciclo.LineasALaVez = true;
      mt.lector.FijarLecturaAgrupada(true);
      sonda.Activar(true);
      bench::CorrerCiclo(mt);
      m = Medir([&] { bench::CorrerCiclo(mt); },
                [&] {
                  int n = 0;
                  for (int k = 0; k < mt.tabla.NumLecturas; ++k)
                    n += mt.tabla.Lecturas[k].Valor != 100 + (k % kPorLinea) + 1;
                  return n;
                });
      sonda.Activar(false);
    };
  };
  Medida cuatro, porRed;
  const bool cuatroBien =
      EnPlanta(agrupadas(4), medirAgrupadas(4, cuatro), {"", "", "", ""});
  const bool redBien = EnPlanta(agrupadas(2), medirAgrupadas(2, porRed), {"rtu-tcp", "rtu-tcp"});
  if (!cuatroBien || !redBien) return 1;

  // A read: 8-byte request, 7-byte reply, a 3.5-character silence after each, the turnaround.
  const double caracter = 10.0 / kBaudios;
  const double limiteLectura = (8 + 7 + 2 * 3.5) * caracter + kGiroMs / 1000.0;
  const double limite = puntos * 2 * limiteLectura;

  auto imprimir = [](const char* que, const Medida& m) {
    std::printf("%-44s %.3f s   cpu %.4f s   failed %d\n", que, m.mediana, m.cpu, m.malos);
  };
  std::printf("points %d (%d a line), %d baud, turnaround %.0f ms, median of %d cycles\n", puntos,
              kPorLinea, kBaudios, kGiroMs, kCiclos);
  imprimir("1 one line after the other, two requests", enOrden);
  imprimir("2 both lines at once, two requests", aLaVez);
  imprimir("3 both lines at once, lectura_agrupada", agrupada);
  imprimir("4 libmodbus, count 2, one after the other", par);
  std::printf("limit of the two-request way  %.3f s (%d x 2 x %.2f ms)\n", limite, puntos,
              limiteLectura * 1000);
  std::printf("silent plant: %d grouped points a line, every tenth module silent\n",
              kSilencioPorLinea);
  imprimir("5 line 0 alone", sola[0]);
  imprimir("6 line 1 alone", sola[1]);
  imprimir("7 both lines at once", ambas);
  imprimir("8 espera_modulo_caido=10, dead ones left out", sinCaidos);
  imprimir("9 the same plant, every module answering", todasResponden);
  std::printf("four lines: %d grouped points a line, all at once\n", kPorLinea);
  imprimir("10 four lines at once, lectura_agrupada", cuatro);
  std::printf("limit of the two-request way on four lines  %.3f s (%d x 2 x %.2f ms)\n",
              2 * limite, 2 * puntos, limiteLectura * 1000);
  imprimir("11 case 3 over two rtu+tcp:// gateways", porRed);
  std::printf("peer_ratio %.3f\n", par.mediana / agrupada.mediana);
  std::printf("speedup %.3f\n", limite / agrupada.mediana);
  std::printf("independencia %.3f\n", std::max(sola[0].mediana, sola[1].mediana) / ambas.mediana);
  std::printf("caidos %.3f\n", todasResponden.mediana / sinCaidos.mediana);
  std::printf("speedup4 %.3f\n", 2 * limite / cuatro.mediana);
  std::printf("tcp_ratio %.3f\n", agrupada.mediana / porRed.mediana);
  std::printf("eventos_max_ms %.1f\n", sonda.MaximoMs());

  const bool bien = enOrden.malos + aLaVez.malos + agrupada.malos + par.malos + sola[0].malos +
                        sola[1].malos + ambas.malos + sinCaidos.malos + todasResponden.malos +
                        cuatro.malos + porRed.malos ==
                    0;
  return bien ? 0 : 2;
}
