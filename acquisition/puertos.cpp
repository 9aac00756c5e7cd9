#include "acquisition/puertos.h"

#include "platform/numeros.h"

namespace zunel {

std::string RutaPuerto(std::string_view textcom) {
  size_t i = textcom.find_first_not_of(" \t");
  if (i != std::string_view::npos && textcom[i] == '/') return std::string(textcom.substr(i));
  auto numero = RedondearInt16(NumeroInicial(textcom));
  if (!numero || *numero < 1) return {};
  return "/dev/ttyS" + std::to_string(*numero - 1);
}

Puertos::Puertos(std::array<LineaSerie*, 2> lineas, ControlesAdquisicion& controles,
                 InterfazUsuario& ui, RegistroEventos& registro, Procesos& procesos,
                 std::filesystem::path carpetaPrograma)
    : lineas_(lineas),
      controles_(controles),
      ui_(ui),
      registro_(registro),
      procesos_(procesos),
      carpeta_(std::move(carpetaPrograma)) {}

void Puertos::AplicarAjustes(int linea) {
  Linea(linea).Abrir(RutaPuerto(controles_.Textcom[linea]), controles_.Textcomcfg[linea]);
}

void Puertos::AbrirPuerto(int linea) {
  linea &= 1;
  if (controles_.Textcom[linea].empty()) return;
  AplicarAjustes(linea);
  MostrarApertura(linea);
}

void Puertos::ReabrirPuerto(int linea) {
  linea &= 1;
  if (controles_.Textcom[linea].empty()) return;
  static constexpr uint8_t kColgar[] = {'A', 'T', 'H', '\r', '\n'};
  Linea(linea).Escribir(kColgar);
  Linea(linea).Cerrar();
  AplicarAjustes(linea);
  MostrarApertura(linea);
}

void Puertos::ReabrirCaidas(const BalanceLineas& balance) {
  for (int linea = 0; linea < 2; ++linea) {
    const int puntos = balance.puntos[linea];
    const bool fallaronTodos = puntos > 0 && balance.fallas[linea] == puntos;
    if (fallaronTodos || !Linea(linea).EstaAbierta()) ReabrirPuerto(linea);
  }
}

void Puertos::MostrarApertura(int linea) {
  auto& visible = controles_.Image3Visible;
  if (!Linea(linea).EstaAbierta()) {
    MostrarEstado(2);
    if (!visible[0]) {
      visible[0] = true;
      visible[1] = false;
    }
  } else if (!visible[1]) {
    visible[1] = true;
    visible[0] = false;
  }
}

void Puertos::ReiniciarDevCon() {
  // No shell: the identifier can never change what runs.
  procesos_.IniciarPrograma((carpeta_ / "devcon").string(), {"restart", controles_.txtDevcon});
}

void Puertos::MostrarEstado(int16_t estado) {
  if (estado == Estado.EstadoIconos) return;
  static constexpr const char* kIconos[] = {"ok.ico", "bad.ico", "conexion.ico"};
  if (estado >= 0 && estado <= 2) {
    // A missing icon leaves the tray as it was; acquisition goes on.
    ui_.CargarIconoBandeja((carpeta_ / kIconos[estado]).string());
  }
  Estado.EstadoIconos = estado;
}

void Puertos::AvisoDesconexion(std::string_view texto) {
  if (!Estado.AvisarCadaDesconexion || Estado.YaAvisado) return;
  Estado.YaAvisado = true;
  // A box left open must not become a pile of boxes: the texts meanwhile are logged.
  if (Estado.AvisoAbierto) {
    registro_.Registrar(texto, true);
    return;
  }
  Estado.AvisoAbierto = true;
  std::string mensaje(texto);
  mensaje += "\r\nPueden existir mas sensores con problema, \r\n solo se notificara uno por ronda";
  ui_.MostrarMensaje(kTituloAviso, mensaje, [this] { Estado.AvisoAbierto = false; });
}

}  // namespace zunel
