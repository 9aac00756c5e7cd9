/*
 * Ties a one-second timer to a window's visibility and opens dialogs that delete themselves and
 * hand any answer to a callback. The timer drives the virtual Refrescar, while showEvent and
 * hideEvent start and stop it. Both dialog functions return before the operator has answered.
 */
#include "console/qt/ventana_refrescada.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

namespace zunel {

VentanaRefrescada::VentanaRefrescada(QWidget* padre)
    : QWidget(padre, Qt::Window), reloj1s_(new QTimer(this)) {
  reloj1s_->setObjectName("tmrRefresco");
  reloj1s_->setInterval(1000);
  connect(reloj1s_, &QTimer::timeout, this, [this] { Refrescar(); });
}

void VentanaRefrescada::showEvent(QShowEvent* evento) {
  QWidget::showEvent(evento);
  // Without this call the window would show old data until the first tick, a second later.
  Refrescar();
  reloj1s_->start();
}

void VentanaRefrescada::hideEvent(QHideEvent* evento) {
  QWidget::hideEvent(evento);
  reloj1s_->stop();
}

void PedirArchivoParaGuardar(QWidget* padre, const QString& titulo, const QString& propuesto,
                             const QString& filtro, std::function<void(const QString&)> elegido) {
  auto* dialogo = new QFileDialog(padre, titulo, propuesto, filtro);
  dialogo->setAcceptMode(QFileDialog::AcceptSave);
  dialogo->setAttribute(Qt::WA_DeleteOnClose);
  // padre is the connection's context, so it may not be null. Cancelling emits no fileSelected,
  // and elegido is then dropped uncalled.
  QObject::connect(dialogo, &QFileDialog::fileSelected, padre,
                   [f = std::move(elegido)](const QString& ruta) {
                     if (!ruta.isEmpty()) f(ruta);
                   });
  dialogo->open();
}

void Advertir(QWidget* padre, const QString& titulo, const QString& texto) {
  auto* caja = new QMessageBox(QMessageBox::Warning, titulo, texto, QMessageBox::Ok, padre);
  caja->setAttribute(Qt::WA_DeleteOnClose);
  caja->open();
}

}  // namespace zunel
