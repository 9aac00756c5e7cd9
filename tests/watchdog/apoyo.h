#pragma once
// What the watchdog tests share: the stand-in pravik, a start counter, bounded waits, and the two
// roads by which the watchdog learns of pravik's window.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/qt/procesos_qt.h"
#include "platform/ventanas/anunciador_ventana.h"
#include "platform/ventanas/ventanas_sistema.h"
#include "tests/support/carpeta_temporal.h"
#include "tests/watchdog/pantalla_x.h"

namespace zunel::prueba {

// A stand-in pravik: each start appends its number of arguments as a line of "arranques".
inline void EscribirPravikSuplente(const CarpetaTemporal& carpeta) {
  carpeta.Escribir("pravik", "#!/bin/sh\necho \"$#\" >> \"$(dirname \"$0\")/arranques\"\n");
  std::filesystem::permissions(carpeta / "pravik", std::filesystem::perms::owner_all);
}

// The stand-in's starts, one line each, complete lines only.
inline std::vector<std::string> Arranques(const CarpetaTemporal& carpeta) {
  std::istringstream texto(carpeta.Leer("arranques"));
  std::vector<std::string> lineas;
  for (std::string linea; std::getline(texto, linea) && !texto.eof();) lineas.push_back(linea);
  return lineas;
}

// The real process starter, with a record of what it was asked to start.
class ProcesosContados : public Procesos {
 public:
  bool IniciarPrograma(const std::string& programa,
                       const std::vector<std::string>& argumentos) override {
    iniciados.emplace_back(programa, argumentos);
    return real_.IniciarPrograma(programa, argumentos);
  }
  bool TerminarProceso(int64_t pid, std::chrono::milliseconds gracia) override {
    terminados.push_back(pid);
    return real_.TerminarProceso(pid, gracia);
  }
  std::vector<int64_t> terminados;
  std::vector<std::pair<std::string, std::vector<std::string>>> iniciados;

 private:
  ProcesosQt real_;
};

// Runs events until the condition holds. The bound only turns a fault into a failure, not a hang.
inline bool EsperarHasta(const std::function<bool()>& condicion,
                         std::chrono::seconds plazo = std::chrono::seconds(30)) {
  QDeadlineTimer limite(plazo);
  while (!condicion()) {
    if (limite.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// X: pravik's window is an X window. Canal: no display answers and the window is announced
// through the channel. CanalConPantalla: a display answers but shows no such window, and the
// channel announces it.
enum class Camino { X, Canal, CanalConPantalla };

inline const char* NombreCamino(Camino camino) {
  switch (camino) {
    case Camino::X:
      return "X";
    case Camino::Canal:
      return "Canal";
    case Camino::CanalConPantalla:
      return "CanalConPantalla";
  }
  return "";
}

inline void PrintTo(Camino camino, std::ostream* os) {
  *os << NombreCamino(camino);
}

class Escenario {
 public:
  Escenario(Camino camino, const std::filesystem::path& carpeta)
      : camino_(camino), carpeta_(carpeta) {
    if (camino == Camino::Canal) {
      ventanas_.emplace(PantallaInexistente(), carpeta);
      return;
    }
    pantalla_.emplace();
    if (!pantalla_->Lista()) return;
    cliente_.emplace(pantalla_->Nombre());
    ventanas_.emplace(pantalla_->Nombre(), carpeta);
  }
  bool Listo() const { return ventanas_.has_value() && (!cliente_ || cliente_->Conectado()); }
  Ventanas& ventanas() { return *ventanas_; }

  // Pravik's main window, with this caption, by the road of the scenario.
  void AbrirVentana(const std::string& titulo) {
    if (camino_ == Camino::X) {
      const xcb_window_t v = cliente_->Ventana(cliente_->Raiz());
      cliente_->NetWmName(v, titulo);
      cliente_->WmName(v, titulo);
      cliente_->Mapear(v);
      cliente_->Sincronizar();
    } else {
      anunciador_.emplace(carpeta_);
      anunciador_->Anunciar(titulo);
    }
  }

 private:
  Camino camino_;
  std::filesystem::path carpeta_;
  std::optional<PantallaVirtual> pantalla_;
  std::optional<ClienteX> cliente_;
  std::optional<AnunciadorVentana> anunciador_;
  std::optional<VentanasSistema> ventanas_;
};

}  // namespace zunel::prueba
