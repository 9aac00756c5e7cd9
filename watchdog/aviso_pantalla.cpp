/*
 * Holds both ends of the notice's helper process. In the watchdog, AvisoPantalla starts or kills
 * the helper at each Mostrar; in the helper, MostrarAvisoHastaCerrar runs the window and chooses
 * the exit code. That code tells the watchdog whether the operator closed the notice, and the end
 * of the standard input pipe tells the helper that the watchdog is gone.
 */
#include "watchdog/aviso_pantalla.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include "watchdog/form_sostel.h"

namespace zunel {
namespace {

constexpr int kCerradoPorElOperador = 0;
constexpr int kSinVigilante = 3;

}  // namespace

AvisoPantalla::AvisoPantalla(QString programa, QStringList argumentos, QProcessEnvironment entorno,
                             std::function<bool()> pantallaResponde)
    : programa_(std::move(programa)),
      argumentos_(std::move(argumentos)),
      pantallaResponde_(std::move(pantallaResponde)) {
  ayudante_.setProcessEnvironment(entorno);
  // Its messages reach the watchdog's standard error; its input stays a pipe from here.
  ayudante_.setProcessChannelMode(QProcess::ForwardedChannels);
  QObject::connect(&ayudante_, &QProcess::finished, [this](int codigo, QProcess::ExitStatus fin) {
    // Any other end (the display went away, or never answered) waits for a later check.
    if (fin == QProcess::NormalExit && codigo == kCerradoPorElOperador && alCerrar) alCerrar();
  });
}

AvisoPantalla::~AvisoPantalla() {
  ayudante_.kill();
  ayudante_.waitForFinished(1000);
}

void AvisoPantalla::Mostrar(const ModeloFormSostel& modelo) {
  if (!modelo.visible) {
    // A killed process does not count as a normal exit, so withdrawing the notice does not call
    // alCerrar.
    if (ayudante_.state() != QProcess::NotRunning) ayudante_.kill();
    return;
  }
  if (ayudante_.state() != QProcess::NotRunning || !pantallaResponde_()) return;
  ayudante_.start(programa_, argumentos_);
}

int MostrarAvisoHastaCerrar() {
  FormSostel form;
  form.alCerrar = [] { QCoreApplication::exit(kCerradoPorElOperador); };
  QSocketNotifier entrada(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&entrada, &QSocketNotifier::activated, [&entrada] {
    char resto[64];
    // Bytes that arrive are discarded; only the end of the pipe or a read error goes on.
    if (::read(STDIN_FILENO, resto, sizeof resto) > 0) return;
    // A pipe at its end stays readable, and the notifier would keep firing until the loop exits.
    entrada.setEnabled(false);
    QCoreApplication::exit(kSinVigilante);
  });
  form.Mostrar({.visible = true});
  return QCoreApplication::exec();
}

}  // namespace zunel
