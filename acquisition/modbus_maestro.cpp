/*
 * Turns register reads and writes into requests for the Modbus lines, and their ends into values
 * for the caller. A read first goes through LeerSinLinea; when that returns false, PeticionLectura
 * builds a request whose end passes through Terminada, while a write builds its own. Ends that
 * needed no line are handed over through Despues, so no caller is called back inside its own call.
 * The lines share one last result, which each finished request overwrites.
 */
#include "acquisition/modbus_maestro.h"

#include <algorithm>
#include <string>

#include "acquisition/crc_modbus.h"
#include "acquisition/tabla_puntos.h"

namespace zunel {
namespace {

// Checked before the casts to uint16_t, which would wrap silently: 65536 would go out as register
// 0.
bool EnRango16(int32_t n) {
  return n >= 0 && n <= 65535;
}

constexpr size_t kMaximoValores = 125;  // registers one read reply can hold

}  // namespace

MaestroModbus::MaestroModbus(Puertos& puertos, Reloj& reloj, const EstadoCiclo& estado,
                             DiagnosticoLineas& diagnostico)
    : puertos_(puertos), reloj_(reloj), estado_(estado), alarmaDespues_(reloj) {
  for (int l = 0; l < kLineas; ++l) {
    lineas_[l] = std::make_unique<LineaModbus>(l, puertos.Linea(l), reloj, diagnostico);
    // The line number is captured by value, so each line reports its own and not the loop's last.
    lineas_[l]->alQuedarLibre = [this, l] { puertos_.LineaLibre(l); };
  }
  // Comes after the loop because EnTransaccion and Reabierta dereference the lines, which must
  // exist by then.
  puertos_.FijarUso(this);
}

MaestroModbus::~MaestroModbus() {
  // The destructor's body runs before the members are destroyed, so the ports let go of this
  // object while its lines still exist.
  puertos_.FijarUso(nullptr);
}

void MaestroModbus::FijarVentanaTardia(std::chrono::milliseconds v) {
  for (auto& l : lineas_) l->FijarVentanaTardia(v);
}

bool MaestroModbus::EnTransaccion(int linea) const {
  return lineas_[IndiceLinea(linea)]->EnTransaccion();
}

std::chrono::milliseconds MaestroModbus::VentanaDe(int linea, bool escritura) {
  if (EsLineaDeRed(puertos_.Linea(linea).Tipo())) return ventanaRed_;
  return escritura ? ventanaEscritura_ : ventanaLectura_;
}

void MaestroModbus::Reabierta(int linea) {
  lineas_[IndiceLinea(linea)]->Reabierta();
}

void MaestroModbus::Detener() {
  for (auto& l : lineas_) l->Detener();
}

void MaestroModbus::Despues(std::function<void()> accion) {
  despues_.push_back(std::move(accion));
  if (alarmaDespues_.Armada()) return;
  alarmaDespues_.Programar(reloj_.Ahora(), [this] {
    // One at a time: an action may hand over more.
    while (!despues_.empty()) {
      // Taken off the queue before it runs; whatever it adds through Despues lands at the back and
      // this same loop reaches it.
      auto accion = std::move(despues_.front());
      despues_.pop_front();
      accion();
    }
  });
}

bool MaestroModbus::LeerSinLinea(int32_t direccion, int32_t registro, int32_t cantidad,
                                 std::span<int32_t> valores, bool& rechazada) {
  rechazada = false;
  std::fill(valores.begin(), valores.end(), kSinLectura);
  // Tested before Cerrando, so simulated addresses go on giving values during the ending. With
  // address 300 simulated, registers 256 to 258 read 350, 3030 and 223.
  if (direccion >= estado_.ValorFalsoDesde) {
    ultimo_ = ResultadoTransaccion::Simulada;
    for (size_t i = 0; i < valores.size(); ++i) {
      const int32_t r = registro + static_cast<int32_t>(i);
      // Kept within the range every reading has, even for the highest addresses.
      valores[i] = r == 256 ? std::min(direccion + 50, 30000) : r == 257 ? 3030 : 223;
    }
    return true;
  }
  // Nothing is sent and nothing is offered to the alarm: the program is ending.
  if (estado_.Cerrando) {
    ultimo_ = ResultadoTransaccion::Cerrando;
    return true;
  }
  // Goes through Terminada with an empty reply, so the caller gets kSinLectura in every value and
  // the disconnection notice is raised as for a failed read.
  if (!DestinoDe(direccion) || !EnRango16(registro) || !EnRango16(cantidad)) {
    Terminada(direccion, valores.size(), ResultadoTransaccion::DireccionInvalida, {}, valores,
              rechazada);
    return true;
  }
  return false;
}

Peticion MaestroModbus::PeticionLectura(int32_t direccion, int32_t registro, int32_t cantidad,
                                        AlLeer alLeer) {
  const auto destino = DestinoDe(direccion);
  Peticion p;
  p.direccion = direccion;
  p.pedido = TramaLectura(destino ? destino->esclavo : 0, static_cast<uint16_t>(registro),
                          static_cast<uint16_t>(cantidad));
  p.ventana = VentanaDe(destino ? destino->linea : 0, false);
  // Bounds only the values handed back, not the count in the request: 0 gives one value, 200 gives
  // 125.
  const size_t valores = std::clamp<size_t>(static_cast<size_t>(cantidad), 1, kMaximoValores);
  p.alTerminar = [this, direccion, valores, alLeer = std::move(alLeer)](
                     ResultadoTransaccion r, const std::vector<uint8_t>& respuesta) {
    std::vector<int32_t> leidos(valores, kSinLectura);
    bool rechazada = false;
    Terminada(direccion, valores, r, respuesta, leidos, rechazada);
    // The span points into a local vector that ends with this callback; a caller that needs the
    // values later must copy them.
    if (alLeer) alLeer(leidos, rechazada);
  };
  return p;
}

void MaestroModbus::Leer(int32_t direccion, int32_t registro, int32_t cantidad, AlLeer alLeer) {
  std::vector<int32_t> valores(
      std::clamp<size_t>(static_cast<size_t>(std::max(cantidad, 0)), 1, kMaximoValores));
  bool rechazada = false;
  if (!LeerSinLinea(direccion, registro, cantidad, valores, rechazada)) {
    // DestinoDe has a value here, since LeerSinLinea returns true for an address without one.
    Linea(DestinoDe(direccion)->linea)
        .Encolar(PeticionLectura(direccion, registro, cantidad, std::move(alLeer)));
    return;
  }
  Despues([alLeer = std::move(alLeer), valores = std::move(valores), rechazada] {
    if (alLeer) alLeer(valores, rechazada);
  });
}

void MaestroModbus::Terminada(int32_t direccion, size_t cantidad, ResultadoTransaccion r,
                              const std::vector<uint8_t>& respuesta, std::span<int32_t> valores,
                              bool& rechazada) {
  rechazada = false;
  std::fill(valores.begin(), valores.end(), kSinLectura);
  // Set before the caller's callback runs, so UltimoResultado read inside it gives this request's
  // result.
  ultimo_ = r;
  if (r == ResultadoTransaccion::Cerrando) return;
  // The texts name the module as configured: 254, not slave 4 of its line, which is another one.
  const int32_t modulo = direccion;
  if (r != ResultadoTransaccion::Correcta) {
    // Illegal address or value to a run: the slave serves its registers one at a time.
    rechazada = cantidad > 1 && r == ResultadoTransaccion::Excepcion && respuesta.size() > 2 &&
                (respuesta[2] == 2 || respuesta[2] == 3);
    if (!rechazada)
      puertos_.AvisoDesconexion("Lectura incorrecta Buffer no Corresponde " +
                                std::to_string(modulo));
    return;
  }
  for (size_t i = 0; i < valores.size(); ++i) {
    int32_t valor = ASigno16(RegistroDeRespuesta(respuesta, i));
    // Clamps to the reading range: 32767 is given as 30000 and -32768 as -30000, and the notice
    // carries the clamped value.
    if (valor < -30000 || valor > 30000) {
      valor = valor < 0 ? -30000 : 30000;
      puertos_.AvisoDesconexion("Lectura fuera de escala " + std::to_string(modulo) + " = " +
                                std::to_string(valor));
    }
    valores[i] = valor;
  }
}

void MaestroModbus::Escribir(int32_t direccion, int32_t registro, int32_t cantidad, int16_t valor,
                             AlEscribir alEscribir) {
  const auto destino = DestinoDe(direccion);
  // Unlike a refused read, a refused write raises no notice; the caller learns of it from
  // kSinLectura and the last result, where Cerrando takes precedence over a bad address.
  if (estado_.Cerrando || !destino || !EnRango16(registro) || !EnRango16(cantidad)) {
    ultimo_ =
        estado_.Cerrando ? ResultadoTransaccion::Cerrando : ResultadoTransaccion::DireccionInvalida;
    Despues([alEscribir = std::move(alEscribir)] {
      if (alEscribir) alEscribir(kSinLectura);
    });
    return;
  }
  Peticion p;
  p.direccion = direccion;
  p.pedido = TramaEscritura(destino->esclavo, static_cast<uint16_t>(registro),
                            static_cast<uint16_t>(cantidad), valor);
  p.ventana = VentanaDe(destino->linea, true);
  p.alTerminar = [this, alEscribir = std::move(alEscribir)](ResultadoTransaccion r,
                                                            const std::vector<uint8_t>& respuesta) {
    ultimo_ = r;
    const int32_t eco =
        r == ResultadoTransaccion::Correcta ? PrimerRegistro(respuesta) : kSinLectura;
    if (alEscribir) alEscribir(eco);
  };
  Linea(destino->linea).Encolar(std::move(p));
}

}  // namespace zunel
