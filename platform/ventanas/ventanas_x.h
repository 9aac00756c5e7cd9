#pragma once
// The captions of the top-level windows of an X display, through xcb.

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace zunel {

// One X display over a connection of its own, kept between lookups and made again when it
// breaks: a display that goes away and comes back is found again, and nothing of it can end
// the process.
class PantallaX {
 public:
  // pantalla: the display name ("" for $DISPLAY).
  explicit PantallaX(std::string pantalla);
  ~PantallaX();
  PantallaX(const PantallaX&) = delete;
  PantallaX& operator=(const PantallaX&) = delete;

  // Captions (UTF-8) of every top-level window, mapped or not: the children of each root, and
  // below a window manager's frames the windows one level down and every client marked with
  // WM_STATE. _NET_WM_NAME wins over WM_NAME. nullopt when no display answers.
  std::optional<std::vector<std::string>> Titulos();
  // True when the display answers a round trip now.
  bool Responde();

 private:
  // The connection, made again when it is missing or broken; nullptr when no display answers.
  xcb_connection_t* Conexion();
  // Runs `consulta` on the connection; a connection found broken is made again once, since the
  // server may have been restarted since the last use.
  template <class Consulta>
  bool Intentar(Consulta&& consulta);

  struct Desconectar {
    void operator()(xcb_connection_t* c) const;
  };
  std::string pantalla_;
  std::unique_ptr<xcb_connection_t, Desconectar> conexion_;
};

// One lookup on a connection made for it.
std::optional<std::vector<std::string>> TitulosVentanasX(const std::string& pantalla);

}  // namespace zunel
