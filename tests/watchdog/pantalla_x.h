#pragma once
// X for the tests: a private Xvfb, a display name nobody serves, and a client that makes windows.

#include <xcb/xcb.h>

#include <QProcess>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace zunel::prueba {

inline std::string PantallaInexistente(int desde);

// An Xvfb of its own on a free display number, which the server picks and reports, or on a given
// display, as a server started again where it ran before.
class PantallaVirtual {
 public:
  PantallaVirtual() { Iniciar({"-displayfd", "1"}); }
  explicit PantallaVirtual(const std::string& nombre) {
    Iniciar({QString::fromStdString(nombre), "-displayfd", "1"});
  }
  ~PantallaVirtual() { Detener(); }
  PantallaVirtual(const PantallaVirtual&) = delete;
  PantallaVirtual& operator=(const PantallaVirtual&) = delete;

  bool Lista() const { return !nombre_.empty(); }
  // A server that is to be stopped and started again on its display: on a high number of its
  // own, where no other server picks a free one (-displayfd takes the lowest) while it is away.
  static std::string NombreParaVolver() {
    return PantallaInexistente(6000 + static_cast<int>(getpid() % 3000) * 3);
  }
  const std::string& Nombre() const { return nombre_; }
  // The server ends, and every client's connection with it.
  void Detener() {
    if (xvfb_.state() == QProcess::NotRunning) return;
    xvfb_.terminate();
    if (!xvfb_.waitForFinished(5000)) {
      xvfb_.kill();
      xvfb_.waitForFinished();
    }
  }

 private:
  void Iniciar(QStringList argumentos) {
    xvfb_.setStandardErrorFile(QProcess::nullDevice());
    argumentos << "-nolisten"
               << "tcp"
               << "-screen"
               << "0"
               << "1024x768x24";
    xvfb_.start("Xvfb", argumentos);
    // The number comes once the server accepts clients.
    QByteArray salida;
    while (!salida.contains('\n') && xvfb_.waitForReadyRead(20000)) {
      salida += xvfb_.readAllStandardOutput();
    }
    if (salida.contains('\n')) nombre_ = ":" + salida.trimmed().toStdString();
  }

  QProcess xvfb_;
  std::string nombre_;
};

// A display name with no socket and no server lock behind it, from `desde` on.
inline std::string PantallaInexistente(int desde = 5900);
inline std::string PantallaInexistente(int desde) {
  for (int n = desde;; ++n) {
    const std::string numero = std::to_string(n);
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + numero) &&
        !std::filesystem::exists("/tmp/.X" + numero + "-lock")) {
      return ":" + numero;
    }
  }
}

// Makes windows the way programs and window managers do, on a connection of its own.
class ClienteX {
 public:
  explicit ClienteX(const std::string& pantalla) : c_(xcb_connect(pantalla.c_str(), nullptr)) {
    if (xcb_connection_has_error(c_)) return;
    raiz_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    netWmName_ = Atomo("_NET_WM_NAME");
    utf8_ = Atomo("UTF8_STRING");
    wmState_ = Atomo("WM_STATE");
  }
  ~ClienteX() { xcb_disconnect(c_); }
  ClienteX(const ClienteX&) = delete;
  ClienteX& operator=(const ClienteX&) = delete;

  bool Conectado() const { return raiz_ != 0; }
  xcb_window_t Raiz() const { return raiz_; }

  xcb_window_t Ventana(xcb_window_t padre) {
    const xcb_window_t v = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, v, padre, 0, 0, 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    return v;
  }
  void NetWmName(xcb_window_t v, const std::string& utf8) { Texto(v, netWmName_, utf8_, utf8); }
  void WmName(xcb_window_t v, const std::string& latin1) {
    Texto(v, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, latin1);
  }
  // WM_STATE NormalState, as a window manager marks the clients it manages.
  void EstadoCliente(xcb_window_t v) {
    const uint32_t estado[] = {1, 0};
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, v, wmState_, wmState_, 32, 2, estado);
  }
  void Mapear(xcb_window_t v) { xcb_map_window(c_, v); }
  // A round trip: the server has then carried out every request made so far.
  void Sincronizar() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

 private:
  xcb_atom_t Atomo(const char* nombre) {
    auto* r = xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(nombre)), nombre), nullptr);
    const xcb_atom_t a = r ? r->atom : 0;
    std::free(r);
    return a;
  }
  void Texto(xcb_window_t v, xcb_atom_t propiedad, xcb_atom_t tipo, const std::string& texto) {
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, v, propiedad, tipo, 8,
                        static_cast<uint32_t>(texto.size()), texto.data());
  }

  xcb_connection_t* c_;
  xcb_window_t raiz_ = 0;
  xcb_atom_t netWmName_ = 0, utf8_ = 0, wmState_ = 0;
};

}  // namespace zunel::prueba
