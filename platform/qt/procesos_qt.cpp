#include "platform/qt/procesos_qt.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <csignal>

namespace zunel {
namespace {

// Waits until the process of the pidfd has ended (its pidfd becomes readable), at most `espera`.
bool Termino(int pidfd, std::chrono::milliseconds espera) {
  const auto limite = std::chrono::steady_clock::now() + espera;
  for (;;) {
    const auto resto = std::chrono::duration_cast<std::chrono::milliseconds>(
        limite - std::chrono::steady_clock::now());
    pollfd p{pidfd, POLLIN, 0};
    const int r = ::poll(&p, 1, static_cast<int>(std::max<int64_t>(resto.count(), 0)));
    if (r > 0) return true;
    if (r == 0 || errno != EINTR) return false;
  }
}

}  // namespace

bool ProcesosQt::IniciarPrograma(const std::string& programa,
                                 const std::vector<std::string>& argumentos) {
  QStringList lista;
  for (const auto& a : argumentos) lista << QString::fromStdString(a);
  return QProcess::startDetached(QString::fromStdString(programa), lista);
}

bool ProcesosQt::TerminarProceso(int64_t pid, std::chrono::milliseconds gracia) {
  if (pid <= 0) return false;
  // A pidfd names this process and no later one that reuses its number.
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
  if (pidfd < 0) return errno == ESRCH;
  const auto senal = [pidfd](int s) { ::syscall(SYS_pidfd_send_signal, pidfd, s, nullptr, 0); };
  senal(SIGTERM);
  senal(SIGCONT);
  bool termino = Termino(pidfd, gracia);
  if (!termino) {
    senal(SIGKILL);
    termino = Termino(pidfd, gracia);
  }
  ::close(pidfd);
  return termino;
}

}  // namespace zunel
