#pragma once
// SIGTERM, SIGINT and SIGHUP (a watchdog, a service manager, a logout, Ctrl-C) turned into an
// event on the Qt loop, so that a program ends as its own "Salir" ends it: the handler only
// writes a byte, and the loop does the rest. Handlers, unlike a blocked mask, are not inherited
// by the programs this one starts.

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace zunel {

class SenalesTerminacion {
 public:
  // `alRecibir` runs on the loop with the signal's number; at most one object at a time.
  explicit SenalesTerminacion(std::function<void(int senal)> alRecibir);
  ~SenalesTerminacion();  // the default handlers again
  SenalesTerminacion(const SenalesTerminacion&) = delete;
  SenalesTerminacion& operator=(const SenalesTerminacion&) = delete;

  bool Activa() const { return notificador_ != nullptr; }

 private:
  std::function<void(int)> alRecibir_;
  std::unique_ptr<QSocketNotifier> notificador_;
};

// "SIGTERM", "SIGINT", "SIGHUP".
const char* NombreSenal(int senal);

}  // namespace zunel
