/*
 * Simulates the slaves on several serial lines: each line keeps its devices, pending faults,
 * request counts and stored frames by address. Atender is the way in for a request: it checks the
 * length, records it, takes the pending fault, lets Contestar build the reply without CRC, then
 * adds the CRC and any damage. The public methods that touch this state lock mutex_, and the
 * private helpers rely on their caller holding it. A controller's temperature is not stepped by a
 * timer but computed from the clock whenever it is read.
 */
#include "tools/simplanta/planta.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "acquisition/crc_modbus.h"
#include "tools/simplanta/delimitador.h"

namespace simplanta {
namespace {

constexpr uint8_t kIlegalFuncion = 1, kIlegalDireccion = 2, kIlegalValor = 3, kFalloEquipo = 4,
                  kDestinoSinRespuesta = 0x0B;
constexpr int16_t kFueraDeRango = 30001;

// Returned without CRC, which Atender adds. The top bit of the function marks the exception: 3
// becomes 0x83.
std::vector<uint8_t> Excepcion(uint8_t direccion, uint8_t funcion, uint8_t codigo) {
  return {direccion, static_cast<uint8_t>(funcion | 0x80), codigo};
}

void AgregarCrc(std::vector<uint8_t>& trama) {
  auto crc = zunel::CrcModbus(trama);
  trama.insert(trama.end(), crc.begin(), crc.end());
}

// High byte first, as Modbus sends registers: 0x01, 0x2C is 300. The caller must make sure that i
// + 1 is inside the frame.
uint16_t Palabra(std::span<const uint8_t> t, size_t i) {
  return static_cast<uint16_t>(t[i] << 8 | t[i + 1]);
}

void PonerPalabra(std::vector<uint8_t>& t, uint16_t v) {
  t.push_back(static_cast<uint8_t>(v >> 8));
  t.push_back(static_cast<uint8_t>(v & 0xFF));
}

// These are the only registers a Modbus write may change, and only on a controller; FijarRegistro
// is not bound by this.
bool EsParametro(uint16_t registro) {
  return std::find(kParametrosControlador.begin(), kParametrosControlador.end(), registro) !=
         kParametrosControlador.end();
}

}  // namespace

Planta::Planta(Reloj reloj) : reloj_(std::move(reloj)) {}

Planta::Linea& Planta::LaLinea(int linea) {
  if (linea < 0 || linea >= kLineas) throw std::out_of_range("simplanta: line must be 0..7");
  return lineas_[linea];
}

// Shares the range check with the other overload, which modifies nothing itself, so casting const
// away has no effect on the object.
const Planta::Linea& Planta::LaLinea(int linea) const {
  return const_cast<Planta*>(this)->LaLinea(linea);
}

// Replaces a device already at that address, registers included. Its faults and request count live
// in other maps and are kept.
void Planta::Agregar(int linea, uint8_t direccion, Dispositivo d) {
  if (direccion == 0) throw std::out_of_range("simplanta: address 0 is the broadcast address");
  std::lock_guard lock(mutex_);
  LaLinea(linea).dispositivos[direccion] = std::move(d);
}

void Planta::AgregarAnalogico(int linea, uint8_t direccion, int16_t valor, uint16_t estado) {
  Dispositivo d;
  // The status is stored as signed and cast back when sent, so 65535 is held as -1 and leaves as
  // 0xFFFF.
  d.registros = {{kRegistroValor, valor}, {kRegistroEstado, static_cast<int16_t>(estado)}};
  Agregar(linea, direccion, std::move(d));
}

void Planta::AgregarDigital(int linea, uint8_t direccion, int16_t valor) {
  Dispositivo d;
  d.registros = {{kRegistroDigital, valor}};
  Agregar(linea, direccion, std::move(d));
}

void Planta::AgregarControlador(int linea, uint8_t direccion, int16_t temperatura,
                                int16_t consigna) {
  Dispositivo d;
  d.controlador = true;
  d.registros = {{kRegistroValor, temperatura}, {kRegistroEstado, 0}, {kRegistroDigital, 0}};
  for (uint16_t r : kParametrosControlador) d.registros[r] = 0;
  // Set after the loop, which would put it back to 0 if the list includes this register.
  d.registros[kRegistroConsigna] = consigna;
  // Held in thousandths of a tenth, so that slow changes are not lost to rounding: 215 is kept as
  // 215000.
  d.temperatura = int64_t{temperatura} * 1000;
  d.desde = reloj_();
  Agregar(linea, direccion, std::move(d));
}

void Planta::FijarRegistro(int linea, uint8_t direccion, uint16_t registro, int16_t valor) {
  if (direccion == 0) throw std::out_of_range("simplanta: address 0 is the broadcast address");
  std::lock_guard lock(mutex_);
  // A missing device becomes a bare module holding just this register.
  Escribir(LaLinea(linea).dispositivos[direccion], registro, valor);
}

std::optional<int16_t> Planta::Registro(int linea, uint8_t direccion, uint16_t registro) const {
  std::lock_guard lock(mutex_);
  const auto& dispositivos = LaLinea(linea).dispositivos;
  auto it = dispositivos.find(direccion);
  // Tested before Leer, whose at() would throw for a register the device does not have.
  if (it == dispositivos.end() || !it->second.registros.contains(registro)) return std::nullopt;
  return Leer(it->second, registro);
}

// A new fault replaces the pending one. The address need not have a device yet, and while it has
// none the count is not used up.
void Planta::FijarFalla(int linea, uint8_t direccion, Falla falla, int veces) {
  std::lock_guard lock(mutex_);
  auto& fallas = LaLinea(linea).fallas;
  if (falla == Falla::Ninguna || veces == 0)
    fallas.erase(direccion);
  else
    fallas[direccion] = {falla, veces < 0 ? -1 : veces};
}

int Planta::Pedidos(int linea, uint8_t direccion) const {
  std::lock_guard lock(mutex_);
  const auto& pedidos = LaLinea(linea).pedidos;
  auto it = pedidos.find(direccion);
  return it == pedidos.end() ? 0 : it->second;
}

// Returns a copy, since the lock is gone once the caller has the result.
std::vector<std::vector<uint8_t>> Planta::Tramas(int linea) const {
  std::lock_guard lock(mutex_);
  return LaLinea(linea).tramas;
}

void Planta::OlvidarTramas() {
  std::lock_guard lock(mutex_);
  for (auto& l : lineas_) {
    l.pedidos.clear();
    l.tramas.clear();
  }
}

void Planta::GuardarTramas(bool guardar) {
  std::lock_guard lock(mutex_);
  guardarTramas_ = guardar;
}

int64_t Planta::TemperaturaAhora(const Dispositivo& d) const {
  const int64_t consigna = int64_t{d.registros.at(kRegistroConsigna)} * 1000;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(reloj_() - d.desde).count();
  // Thousandths of a tenth per millisecond equals tenths per second.
  const int64_t paso = std::max<int64_t>(ms, 0) * kDecimasPorSegundo;
  // Moves in a straight line towards the set point and stops there, from below or from above.
  if (d.temperatura < consigna) return std::min(d.temperatura + paso, consigna);
  return std::max(d.temperatura - paso, consigna);
}

int16_t Planta::Leer(const Dispositivo& d, uint16_t registro) const {
  // For a controller the stored value register is not what is read. 215499 thousandths read as 215
  // and 215500 as 216.
  if (d.controlador && registro == kRegistroValor)
    return static_cast<int16_t>(std::lround(static_cast<double>(TemperaturaAhora(d)) / 1000));
  return d.registros.at(registro);
}

void Planta::Escribir(Dispositivo& d, uint16_t registro, int16_t valor) {
  if (d.controlador && registro == kRegistroConsigna) {
    // Fixes the temperature reached under the old set point before the new one is stored.
    // Otherwise the time already elapsed would be recomputed towards the new target and the
    // temperature would jump.
    d.temperatura = TemperaturaAhora(d);
    d.desde = reloj_();
  } else if (d.controlador && registro == kRegistroValor) {
    d.temperatura = int64_t{valor} * 1000;
    d.desde = reloj_();
  }
  d.registros[registro] = valor;
}

Falla Planta::TomarFalla(Linea& l, uint8_t direccion) {
  auto it = l.fallas.find(direccion);
  if (it == l.fallas.end()) return Falla::Ninguna;
  const Falla falla = it->second.falla;
  // A count of 1 drops to 0 and removes the entry, so the kind is copied out first. A count of -1
  // is never decremented.
  if (it->second.veces > 0 && --it->second.veces == 0) l.fallas.erase(it);
  return falla;
}

void Planta::ResponderAusentes(int linea, bool responder) {
  std::lock_guard lock(mutex_);
  LaLinea(linea).gateway = responder;
}

void Planta::SoloUnRegistro(int linea, uint8_t direccion, bool solo) {
  std::lock_guard lock(mutex_);
  auto& conjunto = LaLinea(linea).soloUnRegistro;
  if (solo)
    conjunto.insert(direccion);
  else
    conjunto.erase(direccion);
}

std::optional<Respuesta> Planta::Atender(int linea, std::span<const uint8_t> pedido) {
  const int longitud = LongitudPedido(pedido);
  // A header too short to give a length yields 0, which cannot match and gets no reply. Unknown
  // functions yield -1 and pass, so that they are answered with an exception.
  if (pedido.size() < 4 || (longitud >= 0 && static_cast<size_t>(longitud) != pedido.size()))
    return std::nullopt;
  std::lock_guard lock(mutex_);
  Linea& l = LaLinea(linea);
  const uint8_t direccion = pedido[0];
  if (guardarTramas_) l.tramas.emplace_back(pedido.begin(), pedido.end());
  // Counted before the device is looked up, so requests to absent or silent devices are included.
  ++l.pedidos[direccion];
  auto it = l.dispositivos.find(direccion);
  if (it == l.dispositivos.end()) {
    if (!l.gateway || direccion == 0) return std::nullopt;
    // A gateway in front of the line answers for a device that is not there.
    Respuesta r{Excepcion(direccion, pedido[1], kDestinoSinRespuesta),
                std::chrono::milliseconds(0)};
    AgregarCrc(r.bytes);
    return r;
  }
  const Falla falla = TomarFalla(l, direccion);
  // Leaves before Contestar, so a write that meets this fault changes no register, though it uses
  // up one count.
  if (falla == Falla::Silencio) return std::nullopt;

  Respuesta r{Contestar(it->second, pedido, falla, l.soloUnRegistro.contains(direccion)),
              std::chrono::milliseconds(0), falla};
  if (falla == Falla::Tarde) r.demora = kDemoraTarde;
  if (falla == Falla::Lenta) r.demora = kDemoraLenta;
  // Changed before the CRC is computed, so the frame is valid and only its address is wrong.
  if (falla == Falla::OtraDireccion) r.bytes[0] = static_cast<uint8_t>(direccion + 1);
  AgregarCrc(r.bytes);
  if (falla == Falla::CrcMalo) r.bytes.back() ^= 0x5A;
  if (falla == Falla::RuidoAntes) r.bytes.insert(r.bytes.begin(), kRuido.begin(), kRuido.end());
  if (falla == Falla::Basura) {
    for (auto& b : r.bytes) b = static_cast<uint8_t>(azar_());
    // Random bytes could start with the right address by chance; the complement always differs
    // from it.
    if (r.bytes[0] == direccion) r.bytes[0] = static_cast<uint8_t>(~direccion);
  }
  return r;
}

// Atender has already matched the frame length for functions 3 and 16, so the fixed fields read
// here are present.
std::vector<uint8_t> Planta::Contestar(Dispositivo& d, std::span<const uint8_t> pedido, Falla falla,
                                       bool soloUno) {
  const uint8_t direccion = pedido[0], funcion = pedido[1];
  if (falla == Falla::Excepcion) return Excepcion(direccion, funcion, kFalloEquipo);
  if (funcion != 3 && funcion != 16) return Excepcion(direccion, funcion, kIlegalFuncion);
  const uint16_t inicio = Palabra(pedido, 2), cantidad = Palabra(pedido, 4);
  const bool lectura = funcion == 3;
  if (cantidad == 0 || cantidad > (lectura ? 125 : 123) || (!lectura && pedido[6] != 2 * cantidad))
    return Excepcion(direccion, funcion, kIlegalValor);
  if (lectura && soloUno && cantidad > 1) return Excepcion(direccion, funcion, kIlegalDireccion);
  // Counted in 32 bits so that a range past the end does not wrap: start 65535 with two registers
  // reaches 65536 and is refused. The whole range is checked before anything is written, so a
  // refused write leaves the device as it was.
  for (uint32_t r = inicio; r < uint32_t{inicio} + cantidad; ++r) {
    const bool existe = r <= 0xFFFF && d.registros.contains(static_cast<uint16_t>(r));
    const bool escribible = d.controlador && EsParametro(static_cast<uint16_t>(r));
    if (!existe || (!lectura && !escribible))
      return Excepcion(direccion, funcion, kIlegalDireccion);
  }

  std::vector<uint8_t> respuesta{direccion, funcion};
  if (lectura) {
    const bool unaMas = falla == Falla::CuentaMala;
    // With the bad-count fault a read of two registers announces 6 bytes and carries an extra zero
    // word, so the reply agrees with itself but not with the request.
    respuesta.push_back(static_cast<uint8_t>(2 * (cantidad + unaMas)));
    for (uint16_t i = 0; i < cantidad; ++i) {
      const uint16_t r = inicio + i;
      int16_t valor = Leer(d, r);
      if (falla == Falla::Estado3 && r == kRegistroEstado) valor = 3;
      if (falla == Falla::FueraDeRango && r == kRegistroValor) valor = kFueraDeRango;
      PonerPalabra(respuesta, static_cast<uint16_t>(valor));
    }
    if (unaMas) PonerPalabra(respuesta, 0);
  } else {
    for (uint16_t i = 0; i < cantidad; ++i)
      Escribir(d, inicio + i, static_cast<int16_t>(Palabra(pedido, 7 + 2 * i)));
    PonerPalabra(respuesta, inicio);
    PonerPalabra(respuesta, cantidad);
  }
  return respuesta;
}

}  // namespace simplanta
