/*
 * Turns each finished transaction into counters for its module and load figures for its line, and
 * passes its frames to the monitor while that is active. The load is kept in a ring of 60
 * one-second slots per line, which Carga averages on request. Bytes that answered no request come
 * in through Tardios, which counts them all but limits its log messages. Updates for a module
 * ignore addresses outside 1 to kMaximaDireccion, or treat them as noise in the case of late
 * bytes.
 */
#include "acquisition/diagnostico_lineas.h"

#include <algorithm>

#include "acquisition/direccion_modulo.h"

namespace zunel {
namespace {

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::seconds;

// Whole seconds of the clock serve both as the slot's index, modulo 60, and as the stamp that
// tells whose data it holds.
int64_t Segundo(Reloj::Instante t) {
  return duration_cast<seconds>(t.time_since_epoch()).count();
}

Veredicto VeredictoDe(ResultadoTransaccion r) {
  switch (r) {
    case ResultadoTransaccion::Correcta:
      return Veredicto::Correcta;
    case ResultadoTransaccion::Excepcion:
      return Veredicto::Excepcion;
    case ResultadoTransaccion::Corta:
      return Veredicto::Corta;
    case ResultadoTransaccion::Sobrante:
      return Veredicto::Sobrante;
    case ResultadoTransaccion::CrcIncorrecto:
      return Veredicto::Crc;
    case ResultadoTransaccion::CuentaIncorrecta:
      return Veredicto::Cuenta;
    case ResultadoTransaccion::OtroEsclavo:
      return Veredicto::OtroEsclavo;
    case ResultadoTransaccion::OtraFuncion:
      return Veredicto::OtraFuncion;
    case ResultadoTransaccion::EcoIncorrecto:
      return Veredicto::Eco;
    default:
      return Veredicto::SinRespuesta;
  }
}

}  // namespace

DiagnosticoLineas::DiagnosticoLineas(Reloj& reloj, RegistroEventos& registro)
    : monitor(reloj), reloj_(reloj), registro_(registro), desde_(reloj.Ahora()) {}

DiagnosticoModulo& DiagnosticoLineas::ModuloDe(int32_t direccion) {
  return modulos_[std::clamp(direccion, 0, kMaximaDireccion)];
}

// An address out of range gives the nearest entry instead of failing: -5 reads entry 0, which no
// transaction fills.
const DiagnosticoModulo& DiagnosticoLineas::Modulo(int32_t direccion) const {
  return modulos_[std::clamp(direccion, 0, kMaximaDireccion)];
}

void DiagnosticoLineas::Transaccion(const InformeTransaccion& t) {
  if (t.direccion < 1 || t.direccion > kMaximaDireccion) return;
  const int linea = IndiceLinea(t.linea);
  DiagnosticoModulo& m = ModuloDe(t.direccion);
  // Line and slave are set by the first transaction and stay until a reset. The flag is also what
  // lists the module in Direcciones and lets Punto store values.
  if (!m.visto) {
    m.visto = true;
    m.linea = linea;
    m.esclavo = EsclavoDe(t.direccion);
  }
  ++m.pedidos;
  switch (t.resultado) {
    case ResultadoTransaccion::Correcta:
      ++m.buenas;
      m.hayBuena = true;
      m.ultimaBuena = t.ultimoByte;
      break;
    case ResultadoTransaccion::Excepcion:
      ++m.excepciones;
      // A Modbus exception reply is the slave, the function and then the code; a shorter one
      // leaves -1.
      m.codigoExcepcion = t.respuesta.size() > 2 ? t.respuesta[2] : -1;
      break;
    case ResultadoTransaccion::Corta:
      ++m.corta;
      break;
    case ResultadoTransaccion::CrcIncorrecto:
    case ResultadoTransaccion::CuentaIncorrecta:
    case ResultadoTransaccion::Sobrante:
      ++m.crcOCuenta;
      break;
    case ResultadoTransaccion::OtroEsclavo:
    case ResultadoTransaccion::OtraFuncion:
    case ResultadoTransaccion::EcoIncorrecto:
      ++m.otroEsclavoOFuncion;
      break;
    default:
      ++m.sinRespuesta;
      break;
  }
  // An exception is timed too, since the module did answer. Other results would distort the
  // average with replies that were incomplete or not its own.
  if (t.resultado == ResultadoTransaccion::Correcta ||
      t.resultado == ResultadoTransaccion::Excepcion) {
    const int64_t us = duration_cast<microseconds>(t.ultimoByte - t.finPedido).count();
    ++m.respuestasMedidas;
    m.tiempoUltimoUs = us;
    m.tiempoSumaUs += us;
    m.tiempoMaximoUs = std::max(m.tiempoMaximoUs, us);
  }

  // A request that never went out (a closed line) loads the line with nothing.
  if (t.pedido.empty()) return;
  DiagnosticoLinea& l = lineas_[linea];
  ++l.transacciones;
  auto& s = l.minuto[static_cast<size_t>(Segundo(t.fin) % 60)];
  // Seconds 65 and 125 share slot 5: when 125 arrives, the stamp differs and the old minute's
  // figures are dropped before adding.
  if (s.segundo != Segundo(t.fin)) s = {Segundo(t.fin), 0, 0, 0};
  ++s.transacciones;
  s.bytes += t.pedido.size() + t.respuesta.size();
  // The whole duration goes to the second in which the transaction ended, even if it began in an
  // earlier one.
  s.ocupadoUs += duration_cast<microseconds>(t.fin - t.inicio).count();

  if (monitor.Activo()) {
    const auto direccion = static_cast<int16_t>(t.direccion);
    monitor.Anotar(t.inicio, linea, Sentido::Pedido, direccion, t.pedido, Veredicto::Ninguno);
    const uint8_t codigo = m.codigoExcepcion > 0 ? static_cast<uint8_t>(m.codigoExcepcion) : 0;
    // Without a reply there is no last byte to date it by, so the end of the transaction is used.
    monitor.Anotar(t.respuesta.empty() ? t.fin : t.ultimoByte, linea, Sentido::Respuesta, direccion,
                   t.respuesta, VeredictoDe(t.resultado), codigo);
  }
}

void DiagnosticoLineas::Tardios(int linea, int32_t direccion, std::span<const uint8_t> bytes,
                                Reloj::Instante cuando) {
  if (bytes.empty()) return;
  linea &= 1;
  DiagnosticoLinea& l = lineas_[linea];
  auto& s = l.minuto[static_cast<size_t>(Segundo(cuando) % 60)];
  if (s.segundo != Segundo(cuando)) s = {Segundo(cuando), 0, 0, 0};
  s.bytes += bytes.size();
  // An address that cannot be a module's is handled as 0, so its bytes count as noise on the line.
  if (direccion < 1 || direccion > kMaximaDireccion) direccion = 0;
  monitor.Anotar(cuando, linea, Sentido::Respuesta, static_cast<int16_t>(direccion), bytes,
                 Veredicto::Tardia);
  if (direccion == 0) {
    l.bytesRuido += bytes.size();
    // The bytes are already counted; only the message is held back. The flag is needed for the
    // first warning, when avisoRuido holds no real time yet.
    if (l.avisadoRuido && cuando - l.avisoRuido < kIntervaloAviso) return;
    l.avisadoRuido = true;
    l.avisoRuido = cuando;
    registro_.Registrar("Ruido en la linea " + std::to_string(linea + 1) + ": " +
                            std::to_string(bytes.size()) + " bytes",
                        true);
    return;
  }
  DiagnosticoModulo& m = ModuloDe(direccion);
  m.bytesTardios += bytes.size();
  // The limit is kept per module, so one that is often late does not silence the warning for
  // another.
  if (m.avisadoTardio && cuando - m.avisoTardio < kIntervaloAviso) return;
  m.avisadoTardio = true;
  m.avisoTardio = cuando;
  registro_.Registrar(
      "Respuesta tardia del modulo " + std::to_string(direccion) + ": aumente ventana_lectura",
      true);
}

void DiagnosticoLineas::EnEspera(int32_t direccion, bool enEspera) {
  if (direccion < 1 || direccion > kMaximaDireccion) return;
  ModuloDe(direccion).enEspera = enEspera;
}

void DiagnosticoLineas::Punto(int32_t direccion, int32_t tipo, int32_t valor) {
  if (direccion < 1 || direccion > kMaximaDireccion) return;
  DiagnosticoModulo& m = ModuloDe(direccion);
  // Only a module that was polled on a line: a simulated one never is.
  if (!m.visto) return;
  m.hayValor = true;
  m.ultimoValor = valor;
  const auto codigo = static_cast<int16_t>(tipo);
  // Only the first numTipos entries are real. The rest are zeros, and a search through them would
  // find a type 0 never seen. A fifth distinct type is not kept.
  const auto fin = m.tipos.begin() + m.numTipos;
  if (std::find(m.tipos.begin(), fin, codigo) == fin && m.numTipos < int(m.tipos.size()))
    m.tipos[m.numTipos++] = codigo;
}

// Each attempt after the first counts as a reopening, whether it succeeds or not. A later success
// leaves the last error text in place.
void DiagnosticoLineas::Apertura(int linea, bool abierta, const std::string& error) {
  DiagnosticoLinea& l = lineas_[IndiceLinea(linea)];
  ++l.aperturas;
  if (l.abiertaAlgunaVez) ++l.reaperturas;
  l.abiertaAlgunaVez = true;
  if (!abierta) l.ultimoErrorApertura = error;
}

void DiagnosticoLineas::Reiniciar() {
  for (DiagnosticoModulo& m : modulos_) {
    // The hourly limit of the late-reply message and the back-off outlive a reset.
    const bool avisado = m.avisadoTardio, enEspera = m.enEspera;
    const auto aviso = m.avisoTardio;
    m = DiagnosticoModulo{};
    m.avisadoTardio = avisado;
    m.avisoTardio = aviso;
    m.enEspera = enEspera;
  }
  for (DiagnosticoLinea& l : lineas_) {
    // Built fresh with only the kept fields copied over, so a counter added to the struct is reset
    // without a change here. Keeping abiertaAlgunaVez makes the next opening count as a reopening.
    DiagnosticoLinea nueva;
    nueva.avisadoRuido = l.avisadoRuido;
    nueva.avisoRuido = l.avisoRuido;
    nueva.abiertaAlgunaVez = l.abiertaAlgunaVez;
    nueva.ultimoErrorApertura = l.ultimoErrorApertura;
    l = nueva;
  }
  // Carga divides by the time since this instant while it is under a minute, so the load is not
  // diluted by seconds before the reset.
  desde_ = reloj_.Ahora();
}

std::vector<int32_t> DiagnosticoLineas::Direcciones() const {
  std::vector<int32_t> direcciones;
  for (int32_t d = 1; d <= kMaximaDireccion; ++d)
    if (modulos_[d].visto) direcciones.push_back(d);
  return direcciones;
}

CargaLinea DiagnosticoLineas::Carga(int linea, Reloj::Instante ahora) const {
  const int64_t hasta = Segundo(ahora);
  // The last minute, or the whole seconds since reset when fewer.
  const int64_t lapso = std::clamp<int64_t>(hasta - Segundo(desde_) + 1, 1, 60);
  CargaLinea c;
  for (const auto& s : lineas_[IndiceLinea(linea)].minuto) {
    // Skips unused slots, seconds later than the one asked for and those before the span: at
    // second 200 with a span of 60, it keeps 141 to 200.
    if (s.segundo < 0 || s.segundo > hasta || s.segundo <= hasta - lapso) continue;
    c.transaccionesPorSegundo += s.transacciones;
    c.bytesPorSegundo += static_cast<double>(s.bytes);
    c.ocupacion += static_cast<double>(s.ocupadoUs) / 1e6;
  }
  c.transaccionesPorSegundo /= static_cast<double>(lapso);
  c.bytesPorSegundo /= static_cast<double>(lapso);
  // Capped because a transaction of 2.5 s that ends in a span of 1 s brings all its time with it.
  c.ocupacion = std::min(1.0, c.ocupacion / static_cast<double>(lapso));
  return c;
}

}  // namespace zunel
