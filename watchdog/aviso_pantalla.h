#pragma once
// The notice on an X display, shown by a helper process: a display that goes away ends the
// helper (Qt's xcb platform ends its process then) and never the watchdog, whose own Qt runs
// offscreen. The watchdog starts the helper again at a later check, once a display answers.

#include <QProcess>
#include <QStringList>
#include <functional>

#include "watchdog/mod_sostel.h"

namespace zunel {

class AvisoPantalla {
 public:
  // programa, argumentos: the helper, which runs MostrarAvisoHastaCerrar on the display of
  // `entorno`. pantallaResponde: whether a display answers now.
  AvisoPantalla(QString programa, QStringList argumentos, QProcessEnvironment entorno,
                std::function<bool()> pantallaResponde);
  ~AvisoPantalla();
  AvisoPantalla(const AvisoPantalla&) = delete;
  AvisoPantalla& operator=(const AvisoPantalla&) = delete;

  // Each check: the helper runs while the notice is visible and a display answers.
  void Mostrar(const ModeloFormSostel& modelo);
  // The operator closed the notice on the display.
  std::function<void()> alCerrar;

 private:
  QString programa_;
  QStringList argumentos_;
  std::function<bool()> pantallaResponde_;
  QProcess ayudante_;
};

// The helper's side, in a widgets application on the display: shows FormSostel until the
// operator closes it (result 0) or the standard input, a pipe from the watchdog, reaches its end.
int MostrarAvisoHastaCerrar();

}  // namespace zunel
