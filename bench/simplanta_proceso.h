#pragma once
// simplanta as its own process, serving the plant of a configuration file on two linked lines,
// and the engine on them.

#include <QCoreApplication>
#include <QProcess>
#include <QThread>
#include <cstdio>
#include <filesystem>

#include "acquisition/motor_adquisicion.h"
#include "bench/sin_ventana.h"
#include "platform/qt/linea_serie_qt.h"
#include "platform/qt/reloj_qt.h"

namespace zunel::bench {

// Starts the built simplanta on `config` with its lines linked at dir/com1 and dir/com2, and
// waits for both links. False, with a message, when it does not come up.
inline bool IniciarSimplanta(QProcess& simplanta, const std::filesystem::path& dir,
                             const std::filesystem::path& config) {
  const QString programa = QCoreApplication::applicationDirPath() + "/../tools/simplanta/simplanta";
  simplanta.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  simplanta.start(programa, {"--config", QString::fromStdString(config.string()), "--line0",
                             QString::fromStdString((dir / "com1").string()), "--line1",
                             QString::fromStdString((dir / "com2").string())});
  if (!simplanta.waitForStarted(5000)) {
    std::fprintf(stderr, "simplanta did not start: %s\n", programa.toLocal8Bit().constData());
    return false;
  }
  for (int i = 0;
       i < 100 && !(std::filesystem::exists(dir / "com1") && std::filesystem::exists(dir / "com2"));
       ++i)
    QThread::msleep(50);
  return true;
}

// The engine on simplanta's two lines, with no window and no database.
struct MotorEnPlanta {
  explicit MotorEnPlanta(const std::filesystem::path& dir)
      : dir_(dir), motor({&l0, &l1}, ui, reloj, procesos, pasos, dir) {}
  // Opens both lines; false, with a message, when they do not open.
  bool Abrir() {
    motor.estado.ValorFalsoDesde = 9999;
    motor.controles.Textcom = {(dir_ / "com1").string(), (dir_ / "com2").string()};
    motor.puertos.AbrirPuerto(0);
    motor.puertos.AbrirPuerto(1);
    if (l0.EstaAbierta() && l1.EstaAbierta()) return true;
    std::fprintf(stderr, "the simulated lines did not open\n");
    return false;
  }

 private:
  std::filesystem::path dir_;

 public:
  LineaSerieQt l0, l1;
  SinVentana ui;
  RelojQt reloj;
  SinProcesos procesos;
  PasosCiclo pasos;
  MotorAdquisicion motor;
};

}  // namespace zunel::bench
