// mirafen's two windows built as the program builds them, on the display of the environment,
// for the tests that need a real window manager. Once the diagram is up it prints the frames,
// "nombre left top width height" a line: form1, boton (the "Procesar" button), form2 and
// pantalla (Form1's screen). With a second argument it then goes through the pages and saves
// screenshots there.
// Usage: mirafen_en_x FOLDER [SCREENSHOTS_FOLDER]
#include <QApplication>
#include <QDeadlineTimer>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolTip>
#include <QWindow>
#include <iostream>

#include "configurator/configurador.h"
#include "configurator/form1.h"
#include "configurator/form2.h"
#include "platform/http/cliente_http_curl.h"

namespace {

void Esperar(int ms) {
  QDeadlineTimer plazo(ms);
  while (!plazo.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void Imprimir(const char* nombre, const QRect& r) {
  std::cout << nombre << " " << r.x() << " " << r.y() << " " << r.width() << " " << r.height()
            << std::endl;
}

class Capturas {
 public:
  Capturas(QString carpeta, zunel::Form1& form1, zunel::Form2& form2)
      : carpeta_(std::move(carpeta)), form1_(form1), form2_(form2) {}

  void Tomar() {
    Guardar(form1_.grab(), "form1_inicio");
    Guardar(Pantalla(), "pantalla_inicio");
    Campo(zunel::kNumeroCamaras)->setText("9");
    Campo(zunel::kIpServidor)->setText("127.0.0.1");
    Campo(zunel::kPuertoServidor)->setText("1");  // nothing listens: every step fails quickly
    Campo(zunel::kClave)->setText(zunel::kClaveEntrega);
    Boton("cmdCommand1")->click();
    auto* grid = form1_.findChild<QTableWidget*>("Grid1");
    const char* nombres[] = {"Norte", "Sur & Anexo", "Camara de prefrio junto al anden", "Tunel 1"};
    for (int r = 0; r < 4; ++r) grid->item(r, zunel::kColNombre)->setText(nombres[r]);
    grid->item(0, zunel::kColPuerta)->setText("AbajoCentro");
    Esperar(300);
    Guardar(form1_.grab(), "form1_configuracion");
    // The tooltip of a cut cell, as the mouse resting on it asks for it.
    const QPoint celda = grid->visualItemRect(grid->item(2, zunel::kColNombre)).center();
    QHelpEvent ayuda(QEvent::ToolTip, celda, grid->viewport()->mapToGlobal(celda));
    QApplication::sendEvent(grid->viewport(), &ayuda);
    Esperar(300);
    Guardar(Pantalla(), "pantalla_tooltip");
    QToolTip::hideText();
    Guardar(form2_.grab(), "form2");
    Guardar(Pantalla(), "pantalla_configuracion");

    // A refusal, the longest message the grid gives.
    grid->item(3, zunel::kColNombre)->setText("Tunel \u2713");
    Mensaje("cmdGuardar_1", "mensaje_rechazo");
    grid->item(3, zunel::kColNombre)->setText("Tunel 1");
    Boton("cmdGuardar_0")->click();
    Esperar(300);
    Guardar(form1_.grab(), "form1_resultado");
    form1_.findChild<QTabWidget*>("CTab")->setCurrentIndex(zunel::kPaginaInicio);
    Campo(zunel::kClave)->setText("otra");
    Mensaje("cmdCommand1", "mensaje_clave");
  }

 private:
  QLineEdit* Campo(int i) { return form1_.findChild<QLineEdit*>(QString("txtText1_%1").arg(i)); }
  QPushButton* Boton(const char* nombre) { return form1_.findChild<QPushButton*>(nombre); }
  QPixmap Pantalla() { return form1_.screen()->grabWindow(0); }
  void Guardar(const QPixmap& imagen, const char* nombre) {
    const QString ruta = carpeta_ + "/" + nombre + ".png";
    if (!imagen.save(ruta)) std::cerr << "cannot save " << ruta.toStdString() << "\n";
  }
  // Clicks the button and, with the message box up, takes it and the screen around it.
  void Mensaje(const char* boton, const char* nombre) {
    QTimer::singleShot(500, [this, nombre] {
      if (auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        Guardar(caja->grab(), nombre);
        Guardar(Pantalla(), (std::string("pantalla_") + nombre).c_str());
        caja->accept();
      }
    });
    Boton(boton)->click();
  }

  QString carpeta_;
  zunel::Form1& form1_;
  zunel::Form2& form2_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: mirafen_en_x FOLDER [SCREENSHOTS_FOLDER]\n";
    return 2;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName("mirafen");
  const std::filesystem::path carpeta = argv[1];
  zunel::ClienteHttpCurl cliente;
  zunel::GatewaySql gateway(cliente);
  zunel::AjustesMirafen ajustes(carpeta);
  if (argc > 2) ajustes.PonerToken("0123456789abcdef0123456789abcdef", nullptr);
  zunel::Configurador logica(gateway, ajustes, carpeta);
  zunel::Form2 form2(logica.Form2);
  zunel::Form1 form1(logica, form2);
  form1.show();
  form1.Cargar();

  QDeadlineTimer plazo(15000);
  while (!(form2.windowHandle() && form2.windowHandle()->isExposed()) && !plazo.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  if (plazo.hasExpired()) {
    std::cerr << "the diagram did not show\n";
    return 1;
  }
  Esperar(500);  // the window manager's last moves
  Imprimir("form1", form1.frameGeometry());
  auto* boton = form1.findChild<QPushButton*>("cmdCommand1");
  Imprimir("boton", QRect(boton->mapToGlobal(QPoint(0, 0)), boton->size()));
  Imprimir("form2", form2.frameGeometry());
  Imprimir("pantalla", form1.screen()->availableGeometry());
  if (argc > 2) Capturas(QString::fromLocal8Bit(argv[2]), form1, form2).Tomar();
  return 0;
}
