#include "watchdog/sostel.h"

#include <QCoreApplication>
#include <cstdio>

namespace zunel {

Sostel::Sostel(Ventanas& ventanas, Procesos& procesos, const std::filesystem::path& carpeta,
               std::chrono::milliseconds intervalo)
    : modulo_(ventanas, procesos, carpeta),
      instancia_(QString::fromStdString((carpeta / "sostel.lock").string())) {
  timer1_.setInterval(intervalo);
  QObject::connect(&timer1_, &QTimer::timeout, &timer1_, [this] { Tick(); });
  // Closing the window ends the watchdog, as the operator means it to.
  form_.alCerrar = [] { QCoreApplication::exit(0); };
}

bool Sostel::Iniciar() {
  if (!instancia_.tryLock(0)) {
    if (instancia_.error() == QLockFile::LockFailedError) return false;
    // A folder where no lock can be made must not leave pravik unwatched: at worst two
    // watchdogs run, and pravik refuses the second start.
    std::fprintf(stderr, "sostel: sin cerrojo de instancia %s\n",
                 instancia_.fileName().toLocal8Bit().constData());
  }
  timer1_.start();
  return true;
}

void Sostel::Tick() {
  const ResultadoCheck resultado = modulo_.CheckZunel();
  // Without a display nobody sees the notice: the standard error (the journal) hears of it too.
  if ((resultado == ResultadoCheck::InicioFallido) != fallando_) {
    fallando_ = !fallando_;
    std::fprintf(stderr, fallando_ ? "sostel: no se pudo iniciar %s\n" : "sostel: %s en marcha\n",
                 modulo_.Programa().c_str());
  }
  form_.Mostrar(modulo_.Form());
}

}  // namespace zunel
