/*
 * Carries signals from a handler to the Qt loop through a non-blocking pipe: the handler writes
 * the signal's number as one byte, and a notifier on the read end calls the callback for each byte
 * read. The write end is a static shared by handler and object; while it is set, a further object
 * stays inactive.
 */
#include "platform/qt/senales_qt.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace zunel {
namespace {

constexpr int kSenales[] = {SIGTERM, SIGINT, SIGHUP};

// A signal handler reaches only static storage: the write end of the pipe, -1 when none.
int tuboEscritura = -1;

void AlSenal(int senal) {
  // write may change errno under the code the signal interrupted, so its value is put back.
  const int guardado = errno;
  const unsigned char byte = static_cast<unsigned char>(senal);
  // Non-blocking: a full pipe already holds a signal the loop will see.
  if (tuboEscritura >= 0) (void)!::write(tuboEscritura, &byte, 1);
  errno = guardado;
}

}  // namespace

const char* NombreSenal(int senal) {
  switch (senal) {
    case SIGTERM:
      return "SIGTERM";
    case SIGINT:
      return "SIGINT";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "senal";
  }
}

SenalesTerminacion::SenalesTerminacion(std::function<void(int)> alRecibir)
    : alRecibir_(std::move(alRecibir)) {
  int tubo[2];
  if (tuboEscritura >= 0 || ::pipe2(tubo, O_CLOEXEC | O_NONBLOCK) != 0) return;
  tuboEscritura = tubo[1];
  notificador_ = std::make_unique<QSocketNotifier>(tubo[0], QSocketNotifier::Read);
  QObject::connect(notificador_.get(), &QSocketNotifier::activated, [this] {
    unsigned char bytes[16];
    const ssize_t n = ::read(static_cast<int>(notificador_->socket()), bytes, sizeof bytes);
    for (ssize_t i = 0; i < n; ++i)
      if (alRecibir_) alRecibir_(bytes[i]);
  });
  struct sigaction accion {};
  accion.sa_handler = AlSenal;
  sigemptyset(&accion.sa_mask);
  accion.sa_flags = SA_RESTART;
  for (int s : kSenales) sigaction(s, &accion, nullptr);
}

SenalesTerminacion::~SenalesTerminacion() {
  if (!notificador_) return;
  // The default actions return before the pipe closes, so no later signal is written to a closed
  // descriptor.
  for (int s : kSenales) std::signal(s, SIG_DFL);
  const int escritura = tuboEscritura;
  tuboEscritura = -1;
  const int lectura = static_cast<int>(notificador_->socket());
  notificador_.reset();
  ::close(escritura);
  ::close(lectura);
}

}  // namespace zunel
