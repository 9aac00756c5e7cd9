#pragma once
// simplanta as its own process, serving the plant of a configuration file on its lines (ptys
// linked at dir/com1, dir/com2 ..., or TCP ports), and the engine on them.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "acquisition/motor_adquisicion.h"
#include "bench/sin_ventana.h"
#include "platform/qt/reloj_qt.h"
#include "programs/lineas_pravik.h"

namespace zunel::bench {

// Starts the built simplanta on `config`, one line for each entry of `modos` ("" a pty, "tcp"
// Modbus TCP, "rtu-tcp" RTU over TCP, on a port the system chooses), and waits until every line
// is up. `textos` gets, for each line, what a master's line setting names: the pty's link
// dir/comN, or the address simplanta prints for a TCP line. False, with a message, when it
// does not come up.
inline bool IniciarSimplanta(QProcess& simplanta, const std::filesystem::path& dir,
                             const std::filesystem::path& config,
                             const std::vector<std::string>& modos,
                             std::vector<std::string>& textos) {
  const QString programa = QCoreApplication::applicationDirPath() + "/../tools/simplanta/simplanta";
  simplanta.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  const int lineas = static_cast<int>(modos.size());
  QStringList argumentos = {"--config", QString::fromStdString(config.string()), "--lines",
                            QString::number(lineas)};
  textos.assign(modos.size(), "");
  for (int l = 0; l < lineas; ++l) {
    if (modos[l].empty()) {
      textos[l] = (dir / ("com" + std::to_string(l + 1))).string();
      argumentos << QString("--line%1").arg(l) << QString::fromStdString(textos[l]);
    } else {
      argumentos << QString::fromStdString("--" + modos[l]) << QString("%1:0").arg(l);
    }
  }
  simplanta.start(programa, argumentos);
  if (!simplanta.waitForStarted(5000)) {
    std::fprintf(stderr, "simplanta did not start: %s\n", programa.toLocal8Bit().constData());
    return false;
  }
  // Each line is announced as "line L: WHAT" once it serves.
  QByteArray salida;
  QElapsedTimer reloj;
  reloj.start();
  int listas = 0;
  while (listas < lineas && reloj.elapsed() < 10000) {
    simplanta.waitForReadyRead(100);
    salida += simplanta.readAllStandardOutput();
    listas = 0;
    for (const QByteArray& linea : salida.split('\n')) {
      const int dosPuntos = linea.indexOf(": ");
      if (!linea.startsWith("line ") || dosPuntos < 0) continue;
      const int l = linea.mid(5, dosPuntos - 5).toInt();
      if (l < 0 || l >= lineas) continue;
      const std::string que = linea.mid(dosPuntos + 2).trimmed().toStdString();
      if (que.rfind("tcp://", 0) == 0 || que.rfind("rtu+tcp://", 0) == 0) textos[l] = que;
      ++listas;
    }
  }
  for (int l = 0; l < lineas; ++l)
    for (int i = 0; i < 100 && textos[l].rfind("/", 0) == 0 && !std::filesystem::exists(textos[l]);
         ++i)
      QThread::msleep(50);
  if (listas < lineas) std::fprintf(stderr, "simplanta did not announce its %d lines\n", lineas);
  return listas >= lineas;
}

inline bool IniciarSimplanta(QProcess& simplanta, const std::filesystem::path& dir,
                             const std::filesystem::path& config) {
  std::vector<std::string> textos;
  return IniciarSimplanta(simplanta, dir, config, {"", ""}, textos);
}

// The engine on simplanta's lines, as pravik fits them, with no window and no database.
struct MotorEnPlanta {
  explicit MotorEnPlanta(const std::filesystem::path& dir)
      : dir_(dir), motor(lineas.Punteros(), ui, reloj, procesos, pasos, dir) {}
  // Opens the lines the texts name (dir/com1 and dir/com2 by default); false, with a message,
  // when one does not open.
  bool Abrir(std::vector<std::string> textos = {}) {
    if (textos.empty()) textos = {(dir_ / "com1").string(), (dir_ / "com2").string()};
    motor.estado.ValorFalsoDesde = 9999;
    for (size_t l = 0; l < textos.size() && l < kLineas; ++l) {
      motor.controles.Textcom[l] = textos[l];
      motor.puertos.AbrirPuerto(static_cast<int>(l));
    }
    for (size_t l = 0; l < textos.size() && l < kLineas; ++l) {
      if (motor.puertos.Linea(static_cast<int>(l)).EstaAbierta()) continue;
      std::fprintf(stderr, "the simulated line %zu did not open\n", l + 1);
      return false;
    }
    return true;
  }

 private:
  std::filesystem::path dir_;

 public:
  RelojQt reloj;
  LineasPravik lineas{reloj};
  SinVentana ui;
  SinProcesos procesos;
  PasosCiclo pasos;
  MotorAdquisicion motor;
};

}  // namespace zunel::bench
