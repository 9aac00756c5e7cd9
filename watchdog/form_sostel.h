#pragma once
// The notice window: red, two white labels inside a frame; it shows the model and nothing more.

#include <QWidget>
#include <functional>

#include "watchdog/mod_sostel.h"

class QFrame;
class QLabel;

namespace zunel {

class FormSostel final : public QWidget {
 public:
  FormSostel();

  void Mostrar(const ModeloFormSostel& modelo);
  // Called when the operator closes the window.
  std::function<void()> alCerrar;

 protected:
  void closeEvent(QCloseEvent* evento) override;

 private:
  QFrame* Shape1;
  QLabel* lblElZunel;
  QLabel* lblElZunel2;
};

}  // namespace zunel
