/*
 * Opens, reopens and reports on the serial lines, and shows their state through the tray icon, the
 * status picture and the alarm box. Public openings pass through Aplazar, which holds them back
 * while a transaction is on the line; LineaLibre carries them out afterwards. An opening then
 * applies the settings, informs the diagnostics, sets RS-485 mode and updates the picture. Estado
 * carries what was already shown or logged, so that repeated failures do not repeat their
 * messages.
 */
#include "acquisition/puertos.h"

#include "platform/direccion_red.h"
#include "platform/numeros.h"
#include "platform/textos.h"

namespace zunel {

// The path test comes first, so digits inside a path are never taken for a port number. "3" gives
// /dev/ttyS2, while "0" gives an empty path.
std::string RutaPuerto(std::string_view textcom) {
  size_t i = textcom.find_first_not_of(" \t");
  if (i != std::string_view::npos && textcom[i] == '/') return std::string(textcom.substr(i));
  if (NombraGateway(textcom)) return std::string(Recortar(textcom));
  auto numero = RedondearInt16(NumeroInicial(textcom));
  if (!numero || *numero < 1) return {};
  return "/dev/ttyS" + std::to_string(*numero - 1);
}

std::array<bool, kLineas> LineasRs485(std::string_view texto) {
  std::array<bool, kLineas> lineas{};
  while (!texto.empty()) {
    const size_t coma = texto.find(',');
    const std::string_view parte = Recortar(texto.substr(0, coma));
    // Only a single digit within the line count is accepted: "2, x" sets index 1 and skips the x,
    // and "12" sets nothing.
    if (parte.size() == 1 && parte[0] >= '1' && parte[0] < '1' + kLineas)
      lineas[parte[0] - '1'] = true;
    texto = coma == std::string_view::npos ? std::string_view() : texto.substr(coma + 1);
  }
  return lineas;
}

Puertos::Puertos(Lineas lineas, ControlesAdquisicion& controles,
                 InterfazUsuario& ui, RegistroEventos& registro, Procesos& procesos,
                 std::filesystem::path carpetaPrograma, DiagnosticoLineas* diagnostico)
    : lineas_(lineas),
      controles_(controles),
      ui_(ui),
      registro_(registro),
      procesos_(procesos),
      carpeta_(std::move(carpetaPrograma)),
      diagnostico_(diagnostico) {}

LineaSerie& Puertos::Linea(int linea) {
  LineaSerie* l = lineas_[IndiceLinea(linea)];
  // A line not fitted is answered by the absent one, so callers need no null test and simply find
  // it closed.
  return l ? *l : ausente_;
}

void Puertos::AplicarAjustes(int linea) {
  LineaSerie& l = Linea(linea);
  l.Abrir(RutaPuerto(controles_.Textcom[linea]), controles_.Textcomcfg[linea]);
  if (diagnostico_) diagnostico_->Apertura(linea, l.EstaAbierta(), l.ErrorApertura());
  AplicarRs485(linea);
  // Told even when the opening failed, since the former connection is gone either way.
  if (uso_) uso_->Reabierta(linea);
}

bool Puertos::Aplazar(int linea, Apertura apertura) {
  if (!uso_ || !uso_->EnTransaccion(linea)) return false;
  // The enum order ranks the requests: a plain Abrir arriving after a Reabrir does not replace it,
  // while a Reabrir does replace an Abrir.
  if (apertura > pendiente_[linea]) pendiente_[linea] = apertura;
  return true;
}

void Puertos::LineaLibre(int linea) {
  linea = IndiceLinea(linea);
  const Apertura pendiente = pendiente_[linea];
  // Cleared before the opening, which goes through Aplazar again and may have to store a new
  // request.
  pendiente_[linea] = Apertura::Ninguna;
  if (pendiente == Apertura::Abrir) AbrirPuerto(linea);
  if (pendiente == Apertura::Reabrir) ReabrirPuerto(linea);
}

void Puertos::AplicarRs485(int linea) {
  if (!Estado.Rs485[linea] || !Linea(linea).EstaAbierta()) return;
  std::string razon;
  if (Linea(linea).ActivarRs485(razon) || Estado.Rs485Avisado[linea]) return;
  // Every reopen would refuse again: once is enough to tell the installer.
  Estado.Rs485Avisado[linea] = true;
  registro_.Registrar("No se pudo activar el modo RS-485 en la linea " + std::to_string(linea + 1) +
                          " (" + controles_.Textcom[linea] + "): " + razon,
                      true);
}

void Puertos::AbrirPuerto(int linea) {
  linea = IndiceLinea(linea);
  // The empty text is tested first, so a line without a port never leaves an opening pending.
  if (controles_.Textcom[linea].empty() || Aplazar(linea, Apertura::Abrir)) return;
  AplicarAjustes(linea);
  MostrarApertura(linea);
}

void Puertos::ReabrirPuerto(int linea) {
  linea = IndiceLinea(linea);
  if (controles_.Textcom[linea].empty() || Aplazar(linea, Apertura::Reabrir)) return;
  static constexpr uint8_t kColgar[] = {'A', 'T', 'H', '\r', '\n'};
  // A gateway would pass the modem's hang-up onto the bus.
  if (!EsLineaDeRed(Linea(linea).Tipo())) Linea(linea).Escribir(kColgar);
  Linea(linea).Cerrar();
  AplicarAjustes(linea);
  MostrarApertura(linea);
}

void Puertos::ReabrirCaidas(const BalanceLineas& balance) {
  for (int linea = 0; linea < kLineas; ++linea) {
    const int puntos = balance.puntos[linea];
    // A line with no polled points does not count as failed. With 4 points, 4 failures reopen it
    // and 3 do not; a held failure counts as a point only, so it also prevents this reopening.
    const bool fallaronTodos = puntos > 0 && balance.fallas[linea] == puntos;
    if (fallaronTodos || !Linea(linea).EstaAbierta()) ReabrirPuerto(linea);
  }
}

// Collects two texts: todas goes to the tooltip on every call, nuevas holds just what is due for
// telling.
std::string Puertos::RazonesCerradas(Reloj::Instante ahora) {
  std::string nuevas, todas;
  for (int linea = 0; linea < kLineas; ++linea) {
    RazonDicha& dicha = razones_[linea];
    if (controles_.Textcom[linea].empty() || Linea(linea).EstaAbierta()) {
      // Forgetting the reason here lets a line that closes again be reported at once, without
      // waiting out the minute.
      dicha = {};
      continue;
    }
    std::string razon = Linea(linea).ErrorApertura();
    if (razon.empty()) razon = controles_.Textcom[linea] + ": no abre";
    const std::string texto = " (linea " + std::to_string(linea + 1) + ", " + razon + ")";
    todas += texto;
    // The time is that of the last telling, not of the last check: an unchanged reason seen at 0,
    // 30 and 60 seconds is told at 0 and at 60.
    const bool repetida = texto == dicha.texto && dicha.cuando != Reloj::Instante{} &&
                          ahora - dicha.cuando < kIntervaloRazon;
    if (repetida) continue;
    dicha = {texto, ahora};
    nuevas += texto;
  }
  controles_.TooltipModulo = todas.empty() ? "" : "Modulo no Conectado" + todas;
  return nuevas;
}

void Puertos::MostrarApertura(int linea) {
  // Index 0 is the picture for a closed line and index 1 the one for an open line; they are
  // switched as a pair, and the last line handled decides.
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
  // Stored for values without an icon too: after the -1 of start-up, state 0 counts as a change
  // and loads its icon.
  Estado.EstadoIconos = estado;
}

void Puertos::AvisoDesconexion(std::string_view texto) {
  if (!Estado.AvisarCadaDesconexion || Estado.YaAvisado) return;
  // Set before the tests below, so a text that only reaches the log also uses up the turn of this
  // cycle.
  Estado.YaAvisado = true;
  // A box left open must not become a pile of boxes, nor one silent module a box every cycle:
  // the texts meanwhile, and the same text within a minute, are logged.
  const Reloj::Instante ahora = registro_.Ahora();
  // Measured from the last box shown, as logging does not renew the time. The same text at 40
  // seconds is logged; at 60 it gets a box again if the earlier one was closed.
  const bool repetido = texto == Estado.UltimoAviso && Estado.CuandoUltimoAviso &&
                        ahora - *Estado.CuandoUltimoAviso < kIntervaloAviso;
  if (Estado.AvisoAbierto || repetido) {
    registro_.Registrar(texto, true);
    return;
  }
  // Set before the box is requested, so that a closing callback run before MostrarAlarma returns
  // still leaves it false. The callback captures this object, which must exist until the box is
  // closed.
  Estado.AvisoAbierto = true;
  Estado.UltimoAviso = std::string(texto);
  Estado.CuandoUltimoAviso = ahora;
  std::string mensaje(texto);
  mensaje += "\r\nPueden existir mas sensores con problema, \r\n solo se notificara uno por ronda";
  ui_.MostrarAlarma(kTituloAviso, mensaje, [this] { Estado.AvisoAbierto = false; });
}

}  // namespace zunel
