#pragma once
// A private Xvfb of a given size on a free display number, which the server picks and reports,
// with openbox managing its windows: new windows are centred, so a window manager's placement
// moves them away from where the program first put them.

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <filesystem>
#include <string>

namespace zunel::prueba {

class PantallaOpenbox {
 public:
  PantallaOpenbox(int ancho, int alto, const std::filesystem::path& carpeta) {
    xvfb_.setStandardErrorFile(QProcess::nullDevice());
    xvfb_.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0",
                         QString("%1x%2x24").arg(ancho).arg(alto)});
    QByteArray salida;
    while (!salida.contains('\n') && xvfb_.waitForReadyRead(20000)) {
      salida += xvfb_.readAllStandardOutput();
    }
    if (!salida.contains('\n')) return;
    nombre_ = ":" + salida.trimmed().toStdString();

    const QString rc = QString::fromStdString((carpeta / "openbox-rc.xml").string());
    QFile archivo(rc);
    if (!archivo.open(QIODevice::WriteOnly) ||
        archivo.write("<?xml version=\"1.0\"?>\n"
                      "<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
                      "  <placement><policy>Smart</policy><center>yes</center></placement>\n"
                      "</openbox_config>\n") < 0) {
      return;
    }
    archivo.close();
    openbox_.setProcessEnvironment(Entorno());
    openbox_.setStandardOutputFile(QProcess::nullDevice());
    openbox_.setStandardErrorFile(QProcess::nullDevice());
    openbox_.start("openbox", {"--sm-disable", "--config-file", rc});
    if (!openbox_.waitForStarted(10000)) return;
    // Ready once it has claimed the display as its window manager.
    QDeadlineTimer plazo(20000);
    while (!plazo.hasExpired() && openbox_.state() == QProcess::Running) {
      QProcess xprop;
      xprop.setProcessEnvironment(Entorno());
      xprop.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
      if (xprop.waitForFinished(5000) && xprop.readAllStandardOutput().contains("window id")) {
        listo_ = true;
        return;
      }
      QThread::msleep(50);
    }
  }
  ~PantallaOpenbox() {
    for (QProcess* p : {&openbox_, &xvfb_}) {
      if (p->state() == QProcess::NotRunning) continue;
      p->terminate();
      if (!p->waitForFinished(5000)) {
        p->kill();
        p->waitForFinished();
      }
    }
  }
  PantallaOpenbox(const PantallaOpenbox&) = delete;
  PantallaOpenbox& operator=(const PantallaOpenbox&) = delete;

  bool Lista() const { return listo_; }
  // The environment of a program on this display.
  QProcessEnvironment Entorno() const {
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert("DISPLAY", QString::fromStdString(nombre_));
    entorno.insert("QT_QPA_PLATFORM", "xcb");
    return entorno;
  }

 private:
  QProcess xvfb_, openbox_;
  std::string nombre_;
  bool listo_ = false;
};

}  // namespace zunel::prueba
