#include "watchdog/sostel.h"

#include <QCoreApplication>
#include <cstdio>

namespace zunel {

Sostel::Sostel(Ventanas& ventanas, Procesos& procesos, const std::filesystem::path& carpeta,
               std::chrono::milliseconds intervalo, std::chrono::seconds limiteCiclo)
    : modulo_(ventanas, procesos, reloj_, carpeta, limiteCiclo),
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
  if (const auto& colgado = modulo_.Colgado()) {
    std::fprintf(stderr, "sostel: %s (pid %lld) sin ciclo de lectura hace %lld s: %s\n",
                 modulo_.Programa().c_str(), static_cast<long long>(colgado->pid),
                 static_cast<long long>(colgado->sinCiclo.count()),
                 colgado->terminado ? "terminado, se inicia otra vez"
                                    : "no termina ni con SIGKILL, se inicia otra vez");
  }
  // Without a display nobody sees the notice: the standard error (the journal) hears of it too.
  if ((resultado == ResultadoCheck::InicioFallido) != fallando_) {
    fallando_ = !fallando_;
    std::fprintf(stderr, fallando_ ? "sostel: no se pudo iniciar %s\n" : "sostel: %s en marcha\n",
                 modulo_.Programa().c_str());
  }
  form_.Mostrar(modulo_.Form());
  if (alMostrar) alMostrar(modulo_.Form());
}

}  // namespace zunel
