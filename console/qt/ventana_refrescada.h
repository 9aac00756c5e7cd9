#pragma once
// What pravik's side windows share: bringing themselves up to date once a second while on show
// (closed, they cost nothing), and dialogs without an event loop of their own, so a dialog
// opened while a cycle lets window events run never holds that cycle.

#include <QString>
#include <QWidget>
#include <functional>

class QTimer;

namespace zunel {

// A top-level window of its own, owned by `padre`.
class VentanaRefrescada : public QWidget {
 public:
  explicit VentanaRefrescada(QWidget* padre);
  virtual void Refrescar() = 0;

 protected:
  void showEvent(QShowEvent* evento) override;
  void hideEvent(QHideEvent* evento) override;

 private:
  QTimer* reloj1s_;
};

// A window-modal "save as" dialog; `elegido` gets the path once the operator chooses one.
void PedirArchivoParaGuardar(QWidget* padre, const QString& titulo, const QString& propuesto,
                             const QString& filtro, std::function<void(const QString&)> elegido);
// A window-modal warning box.
void Advertir(QWidget* padre, const QString& titulo, const QString& texto);

}  // namespace zunel
