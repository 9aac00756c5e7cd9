#include "acquisition/modbus_maestro.h"

#include <algorithm>
#include <string>

#include "acquisition/crc_modbus.h"
#include "acquisition/tabla_puntos.h"

namespace zunel {
namespace {

ResultadoTransaccion DeRespuesta(ResultadoRespuesta r) {
  switch (r) {
    case ResultadoRespuesta::Correcta:
      return ResultadoTransaccion::Correcta;
    case ResultadoRespuesta::SinRespuesta:
      return ResultadoTransaccion::SinRespuesta;
    case ResultadoRespuesta::OtroEsclavo:
      return ResultadoTransaccion::OtroEsclavo;
    case ResultadoRespuesta::OtraFuncion:
      return ResultadoTransaccion::OtraFuncion;
    case ResultadoRespuesta::Excepcion:
      return ResultadoTransaccion::Excepcion;
    case ResultadoRespuesta::Corta:
      return ResultadoTransaccion::Corta;
    case ResultadoRespuesta::Sobrante:
      return ResultadoTransaccion::Sobrante;
    case ResultadoRespuesta::CrcIncorrecto:
      return ResultadoTransaccion::CrcIncorrecto;
    case ResultadoRespuesta::CuentaIncorrecta:
      return ResultadoTransaccion::CuentaIncorrecta;
    case ResultadoRespuesta::EcoIncorrecto:
      return ResultadoTransaccion::EcoIncorrecto;
  }
  return ResultadoTransaccion::SinRespuesta;
}

bool EnRango16(int32_t n) {
  return n >= 0 && n <= 65535;
}

}  // namespace

MaestroModbus::MaestroModbus(Puertos& puertos, Reloj& reloj, InterfazUsuario& ui,
                             const EstadoCiclo& estado, DiagnosticoLineas& diagnostico)
    : puertos_(puertos), reloj_(reloj), ui_(ui), estado_(estado), diagnostico_(diagnostico) {}

int MaestroModbus::LineaDeDireccion(int32_t direccion) {
  // Addresses above 500 do not fit the address byte of line 1; 0 would be a broadcast.
  if (direccion < 1 || direccion > 500) return -1;
  return direccion > 250 ? 1 : 0;
}

bool MaestroModbus::Separar(int32_t direccion, Destino& destino) {
  destino.linea = LineaDeDireccion(direccion);
  if (destino.linea < 0) return false;
  destino.esclavo = static_cast<uint8_t>(destino.linea == 1 ? direccion - 250 : direccion);
  return true;
}

std::chrono::microseconds MaestroModbus::Silencio(int linea) const {
  // RTU frames are delimited by 3.5 characters of silence; above 19200 baud a fixed 1.75 ms.
  ConfigSerie c = puertos_.Linea(linea).Config();
  return c.baudios > 19200
             ? std::chrono::microseconds(1750)
             : std::chrono::microseconds(35LL * c.BitsPorCaracter() * 100000 / c.baudios);
}

void MaestroModbus::EsperarSilencio(int linea) {
  auto listo = finUltimaTrama_[linea] + Silencio(linea);
  auto ahora = reloj_.Ahora();
  if (ahora < listo)
    reloj_.Dormir(std::chrono::duration_cast<std::chrono::microseconds>(listo - ahora));
}

void MaestroModbus::Escuchar(LineaSerie& l, std::vector<uint8_t>& respuesta, Reloj::Instante limite,
                             std::chrono::microseconds tramo, Reloj::Instante& ultimoByte) {
  while (true) {
    auto resta = std::chrono::duration_cast<std::chrono::microseconds>(limite - reloj_.Ahora());
    if (resta.count() <= 0) return;
    const size_t antes = respuesta.size();
    l.Leer(respuesta, antes + kMaximoTrama, std::min(resta, tramo));
    if (respuesta.size() == antes) return;
    ultimoByte = reloj_.Ahora();
  }
}

void MaestroModbus::LeerRespuesta(LineaSerie& l, const std::vector<uint8_t>& pedido,
                                  Reloj::Instante limite, std::vector<uint8_t>& respuesta,
                                  InformeTransaccion& t) {
  size_t necesarios = kLargoExcepcion;  // the shortest complete reply
  while (true) {
    auto resta = std::chrono::duration_cast<std::chrono::microseconds>(limite - reloj_.Ahora());
    if (resta.count() <= 0) return;
    const size_t antes = respuesta.size();
    l.Leer(respuesta, necesarios, resta);
    if (respuesta.size() > antes) t.ultimoByte = reloj_.Ahora();
    if (respuesta.size() < necesarios) return;
    size_t completo = LargoRespuesta(pedido, respuesta);
    if (respuesta.size() >= completo) return;
    necesarios = completo;
  }
}

ResultadoTransaccion MaestroModbus::Transaccion(int linea, int32_t direccion,
                                                const std::vector<uint8_t>& pedido,
                                                std::chrono::microseconds ventana,
                                                std::vector<uint8_t>& respuesta) {
  respuesta.clear();
  InformeTransaccion t;
  t.linea = linea;
  t.direccion = direccion;
  Reloj::Instante limite{};
  if (!Enviar(linea, ventana, pedido, t, limite)) return t.resultado;
  return Completar(linea, pedido, limite, respuesta, t);
}

bool MaestroModbus::Enviar(int linea, std::chrono::microseconds ventana,
                           const std::vector<uint8_t>& pedido, InformeTransaccion& t,
                           Reloj::Instante& limite) {
  t.pedido = pedido;
  LineaSerie& l = puertos_.Linea(linea);
  if (!l.EstaAbierta()) {
    t.inicio = t.finPedido = t.ultimoByte = t.fin = reloj_.Ahora();
    t.pedido = {};
    t.resultado = ResultadoTransaccion::LineaCerrada;
    diagnostico_.Transaccion(t);
    return false;
  }

  EsperarSilencio(linea);
  // A late reply to an earlier request must not become the start of this one's.
  descartados_.clear();
  if (l.DescartarEntrada(descartados_) > 0)
    diagnostico_.Tardios(linea, descartados_, reloj_.Ahora());
  t.inicio = reloj_.Ahora();
  if (!l.Escribir(pedido)) {
    finUltimaTrama_[linea] = t.finPedido = t.ultimoByte = t.fin = reloj_.Ahora();
    lineaDudosa_[linea] = true;
    t.resultado = ResultadoTransaccion::ErrorEscritura;
    diagnostico_.Transaccion(t);
    return false;
  }
  t.finPedido = t.ultimoByte = reloj_.Ahora();
  limite = t.finPedido + ventana;
  return true;
}

ResultadoTransaccion MaestroModbus::Completar(int linea, const std::vector<uint8_t>& pedido,
                                              Reloj::Instante limite,
                                              std::vector<uint8_t>& respuesta,
                                              InformeTransaccion& t) {
  respuesta.clear();
  t.pedido = pedido;
  LineaSerie& l = puertos_.Linea(linea);
  // The other line's reply may have been awaited past this one's window: what came meanwhile
  // is taken still, as it would have been at the window's end, with a silence's grace to read.
  const auto ahora = reloj_.Ahora();
  if (limite <= ahora) limite = ahora + Silencio(linea);
  if (lineaDudosa_[linea]) {
    // The reply that the last request did not get may land in this window, ahead of this
    // one's and shaped like it: only a frame that comes alone in the whole window is taken.
    const auto ventana =
        std::chrono::duration_cast<std::chrono::microseconds>(limite - t.finPedido);
    Escuchar(l, respuesta, limite, ventana, t.ultimoByte);
  } else {
    LeerRespuesta(l, pedido, limite, respuesta, t);
  }
  auto juicio = JuzgarRespuesta(pedido, respuesta);
  bool contestada =
      juicio == ResultadoRespuesta::Correcta || juicio == ResultadoRespuesta::Excepcion;
  // The rest of a bad frame must not become the start of the next reply; never past the window.
  if (!contestada && !respuesta.empty())
    Escuchar(l, respuesta, limite, Silencio(linea), t.ultimoByte);
  // A slave that answers later than the window answers each request in the next one's window,
  // with a frame shaped like that one's own reply. So when this slave owes a reply, the frame
  // is taken only if nothing follows it: its own reply would, soon after.
  const bool tardia =
      contestada && pedido[0] == respuestaDebida_[linea] &&
      LlegaMas(l, linea, pedido[1] == kFuncionEscribir ? ventanaEscritura_ : ventanaLectura_,
               respuesta, t);
  if (tardia) {
    juicio = ResultadoRespuesta::SinRespuesta;
    contestada = false;
  }
  finUltimaTrama_[linea] = t.fin = reloj_.Ahora();
  lineaDudosa_[linea] = !contestada;
  // No reply, or a cut one: it may still be on its way.
  respuestaDebida_[linea] =
      juicio == ResultadoRespuesta::SinRespuesta || juicio == ResultadoRespuesta::Corta ? pedido[0]
                                                                                        : 0;
  t.respuesta = tardia ? std::span<const uint8_t>{} : std::span<const uint8_t>(respuesta);
  t.resultado = DeRespuesta(juicio);
  diagnostico_.Transaccion(t);
  if (tardia) diagnostico_.Tardios(linea, respuesta, t.fin);
  return t.resultado;
}

bool MaestroModbus::LlegaMas(LineaSerie& l, int linea, std::chrono::microseconds ventana,
                             std::vector<uint8_t>& respuesta, InformeTransaccion& t) {
  // Five windows: a slave later than that is beyond any window worth setting, and one that
  // is queueing requests answers them at about that pace.
  const auto espera = 5 * ventana;
  const auto fin = reloj_.Ahora() + espera;
  const size_t antes = respuesta.size();
  Escuchar(l, respuesta, fin, espera, t.ultimoByte);
  if (respuesta.size() == antes) return false;
  // The whole of what came, so that none of it starts the next reply.
  Escuchar(l, respuesta, fin + ventana, Silencio(linea), t.ultimoByte);
  return true;
}

int32_t MaestroModbus::LeerRegistro(int32_t direccion, int32_t registro, int32_t cantidad,
                                    std::vector<uint8_t>& respuesta) {
  int32_t valor = kSinLectura;
  bool rechazada = false;
  Leer(direccion, registro, cantidad, {&valor, 1}, respuesta, rechazada);
  return valor;
}

bool MaestroModbus::LeerRegistros(int32_t direccion, int32_t registro, std::span<int32_t> valores,
                                  std::vector<uint8_t>& respuesta) {
  bool rechazada = false;
  Leer(direccion, registro, static_cast<int32_t>(valores.size()), valores, respuesta, rechazada);
  return !rechazada;
}

void MaestroModbus::Leer(int32_t direccion, int32_t registro, int32_t cantidad,
                         std::span<int32_t> valores, std::vector<uint8_t>& respuesta,
                         bool& rechazada) {
  LecturaPendiente p;
  p.respuesta.swap(respuesta);
  IniciarLectura(direccion, registro, cantidad, p);
  // Only once the reply is read may a nested tick use the line.
  if (TerminarLectura(p, valores, rechazada)) ui_.ProcesarEventos();
  respuesta.swap(p.respuesta);
}

void MaestroModbus::IniciarLectura(int32_t direccion, int32_t registro, int32_t cantidad,
                                   LecturaPendiente& p) {
  p.direccion = direccion;
  p.registro = registro;
  p.cantidad = cantidad;
  p.enLinea = p.usoLinea = false;
  p.informe = InformeTransaccion{};
  if (direccion >= estado_.ValorFalsoDesde) {
    p.resultado = ResultadoTransaccion::Simulada;
    return;
  }
  Destino d{};
  if (estado_.Cerrando) {
    p.resultado = ResultadoTransaccion::Cerrando;
  } else if (!Separar(direccion, d) || !EnRango16(registro) || !EnRango16(cantidad)) {
    p.resultado = ResultadoTransaccion::DireccionInvalida;
  } else {
    p.linea = d.linea;
    p.pedido =
        TramaLectura(d.esclavo, static_cast<uint16_t>(registro), static_cast<uint16_t>(cantidad));
    p.informe.linea = d.linea;
    p.informe.direccion = direccion;
    p.usoLinea = true;
    p.enLinea = Enviar(d.linea, ventanaLectura_, p.pedido, p.informe, p.limite);
    p.resultado = p.informe.resultado;
  }
  if (p.resultado != ResultadoTransaccion::Simulada) p.respuesta.clear();
}

bool MaestroModbus::TerminarLectura(LecturaPendiente& p, std::span<int32_t> valores,
                                    bool& rechazada) {
  rechazada = false;
  std::fill(valores.begin(), valores.end(), kSinLectura);
  const int32_t direccion = p.direccion;
  if (p.resultado == ResultadoTransaccion::Simulada) {
    ultimo_ = ResultadoTransaccion::Simulada;
    for (size_t i = 0; i < valores.size(); ++i) {
      const int32_t r = p.registro + static_cast<int32_t>(i);
      // Kept within the range every reading has, even for the highest addresses.
      valores[i] = r == 256 ? std::min(direccion + 50, 30000) : r == 257 ? 3030 : 223;
    }
    return false;
  }
  // Nothing is sent and nothing is offered to the alarm: the program is ending.
  if (p.resultado == ResultadoTransaccion::Cerrando) {
    ultimo_ = p.resultado;
    return false;
  }
  const bool usoLinea = p.usoLinea;
  if (p.enLinea) {
    p.resultado = Completar(p.linea, p.pedido, p.limite, p.respuesta, p.informe);
    p.enLinea = false;
  }
  const ResultadoTransaccion resultado = p.resultado;
  const std::vector<uint8_t>& respuesta = p.respuesta;
  if (resultado == ResultadoTransaccion::Correcta) {
    for (size_t i = 0; i < valores.size(); ++i)
      valores[i] = ASigno16(RegistroDeRespuesta(respuesta, i));
  }
  ultimo_ = resultado;
  const int32_t reducida = direccion > 250 ? direccion - 250 : direccion;

  if (resultado != ResultadoTransaccion::Correcta) {
    // Illegal address or value to a run: the slave serves its registers one at a time.
    rechazada = valores.size() > 1 && resultado == ResultadoTransaccion::Excepcion &&
                respuesta.size() > 2 && (respuesta[2] == 2 || respuesta[2] == 3);
    if (!rechazada)
      puertos_.AvisoDesconexion("Lectura incorrecta Buffer no Corresponde " +
                                std::to_string(reducida));
    return usoLinea;
  }
  for (int32_t& valor : valores) {
    if (valor >= -30000 && valor <= 30000) continue;
    valor = valor < 0 ? -30000 : 30000;
    puertos_.AvisoDesconexion("Lectura fuera de escala " + std::to_string(reducida) + " = " +
                              std::to_string(valor));
  }
  return usoLinea;
}

int32_t MaestroModbus::EscribirRegistro(int32_t direccion, int32_t registro, int32_t cantidad,
                                        int16_t valor, std::vector<uint8_t>& respuesta) {
  Destino d{};
  if (estado_.Cerrando || !Separar(direccion, d) || !EnRango16(registro) || !EnRango16(cantidad)) {
    respuesta.clear();
    ultimo_ =
        estado_.Cerrando ? ResultadoTransaccion::Cerrando : ResultadoTransaccion::DireccionInvalida;
    return kSinLectura;
  }
  auto pedido = TramaEscritura(d.esclavo, static_cast<uint16_t>(registro),
                               static_cast<uint16_t>(cantidad), valor);
  auto resultado = Transaccion(d.linea, direccion, pedido, ventanaEscritura_, respuesta);
  int32_t eco =
      resultado == ResultadoTransaccion::Correcta ? PrimerRegistro(respuesta) : kSinLectura;
  ui_.ProcesarEventos();
  ultimo_ = resultado;
  return eco;
}

}  // namespace zunel
