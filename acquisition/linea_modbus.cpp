#include "acquisition/linea_modbus.h"

#include <algorithm>

#include "acquisition/direccion_modulo.h"
#include "acquisition/trama_modbus.h"

namespace zunel {

LineaModbus::LineaModbus(int numero, LineaSerie& linea, Reloj& reloj,
                         DiagnosticoLineas& diagnostico)
    : numero_(numero),
      linea_(linea),
      reloj_(reloj),
      diagnostico_(diagnostico),
      despertar_(reloj),
      limite_(reloj) {
  linea_.AlRecibir([this] {
    if (estado_ == Estado::Esperando || estado_ == Estado::Vaciando) {
      Recibido(false);
    } else if ((conDeuda_ > 0 || !enCamino_.empty()) && estado_ == Estado::Libre) {
      // A late reply between two transactions frees its slave at once.
      Arrancar();
    }
  });
  linea_.AlTardio([this](uint8_t esclavo, std::span<const uint8_t> bytes) {
    diagnostico_.Tardios(numero_, esclavo ? DireccionDe(esclavo) : 0, bytes, reloj_.Ahora());
  });
}

LineaModbus::~LineaModbus() {
  linea_.AlRecibir({});
  linea_.AlTardio({});
}

std::chrono::microseconds LineaModbus::Silencio() const {
  // A gateway keeps the serial timing itself.
  if (EsLineaDeRed(linea_.Tipo())) return {};
  // RTU frames are delimited by 3.5 characters of silence; above 19200 baud a fixed 1.75 ms.
  const ConfigSerie c = linea_.Config();
  return c.baudios > 19200
             ? std::chrono::microseconds(1750)
             : std::chrono::microseconds(35LL * c.BitsPorCaracter() * 100000 / c.baudios);
}

std::chrono::microseconds LineaModbus::EsperaTrozo() const {
  // Adapters and ptys hand a frame over in pieces, with gaps longer than the line's silence.
  return std::max<std::chrono::microseconds>(Silencio(), kEsperaTrozo);
}

int32_t LineaModbus::DireccionDe(uint8_t esclavo) const {
  return numero_ * kEsclavosPorLinea + esclavo;
}

void LineaModbus::Encolar(Peticion p) {
  cola_.push_back(std::move(p));
  Despertar();
}

void LineaModbus::AgregarFuente(FuenteLinea* fuente) {
  if (std::find(fuentes_.begin(), fuentes_.end(), fuente) == fuentes_.end())
    fuentes_.push_back(fuente);
  Despertar();
}

void LineaModbus::QuitarFuente(FuenteLinea* fuente) {
  fuentes_.erase(std::remove(fuentes_.begin(), fuentes_.end(), fuente), fuentes_.end());
}

void LineaModbus::Despertar() {
  if (estado_ != Estado::Libre) return;
  despertar_.Programar(reloj_.Ahora(), [this] { Arrancar(); });
}

bool LineaModbus::PuedePedir(uint8_t esclavo, std::span<const uint8_t> pedido) const {
  if (conDeuda_ == 0) return true;
  const auto& deudas = deudas_[esclavo];
  const Reloj::Instante ahora = reloj_.Ahora();
  // No room for another: a reply still owed is never dropped to make room.
  if (deudas.size() >= kMaximoDeudas && ahora < deudas.front().vence) return false;
  for (const Deuda& d : deudas) {
    if (ahora < d.bloquea &&
        !std::equal(d.pedido.begin(), d.pedido.end(), pedido.begin(), pedido.end()))
      return false;
  }
  return true;
}

std::optional<Reloj::Instante> LineaModbus::ProximoDesbloqueo(Reloj::Instante ahora) const {
  std::optional<Reloj::Instante> proximo;
  auto candidato = [&](Reloj::Instante t) {
    if (t > ahora && (!proximo || t < *proximo)) proximo = t;
  };
  for (const auto& deudas : deudas_) {
    if (deudas.size() >= kMaximoDeudas) candidato(deudas.front().vence);
    for (const Deuda& d : deudas) candidato(d.bloquea);
  }
  return proximo;
}

void LineaModbus::AnotarDeuda(uint8_t esclavo, const std::vector<uint8_t>& pedido,
                              Reloj::Instante desde, Reloj::Instante bloquea,
                              Reloj::Instante vence) {
  auto& deudas = deudas_[esclavo];
  if (deudas.empty()) ++conDeuda_;
  if (deudas.size() == kMaximoDeudas) deudas.pop_front();
  deudas.push_back({pedido, desde, bloquea, vence});
}

void LineaModbus::OlvidarViejas(Reloj::Instante ahora) {
  if (conDeuda_ == 0) return;
  for (auto& deudas : deudas_) {
    if (deudas.empty()) continue;
    deudas.erase(std::remove_if(deudas.begin(), deudas.end(),
                                [ahora](const Deuda& d) { return ahora >= d.vence; }),
                 deudas.end());
    if (deudas.empty()) --conDeuda_;
  }
}

void LineaModbus::Pagada(uint8_t esclavo, std::span<const uint8_t> trama, Reloj::Instante cuando) {
  diagnostico_.Tardios(numero_, DireccionDe(esclavo), trama, cuando);
  auto& deudas = deudas_[esclavo];
  deudas.pop_front();
  if (deudas.empty()) --conDeuda_;
  if (esclavo == (actual_.pedido.empty() ? 0 : actual_.pedido[0]) && estado_ != Estado::Libre)
    tardiaPropia_ = true;
}

void LineaModbus::Reabierta() {
  // A reply on its way is still on the wire: what the slaves owe outlives the reopen, and only
  // what the old device held is gone.
  entrada_.clear();
}

void LineaModbus::Detener() {
  detenida_ = true;
  limite_.Cancelar();
  despertar_.Cancelar();
  std::deque<Peticion> cola = std::move(cola_);
  cola_.clear();
  if (estado_ != Estado::Libre) {
    estado_ = Estado::Libre;
    auto alTerminar = std::move(actual_.alTerminar);
    if (alTerminar) alTerminar(ResultadoTransaccion::Cerrando, {});
  }
  for (Peticion& p : cola)
    if (p.alTerminar) p.alTerminar(ResultadoTransaccion::Cerrando, {});
}

std::optional<Peticion> LineaModbus::Elegir() {
  for (auto it = cola_.begin(); it != cola_.end(); ++it) {
    if (it->pedido.empty() || PuedePedir(it->pedido[0], it->pedido)) {
      Peticion p = std::move(*it);
      cola_.erase(it);
      return p;
    }
  }
  // A source may remove itself while asked.
  const std::vector<FuenteLinea*> fuentes = fuentes_;
  for (FuenteLinea* f : fuentes) {
    if (std::find(fuentes_.begin(), fuentes_.end(), f) == fuentes_.end()) continue;
    if (auto p = f->Siguiente(*this)) return p;
  }
  return std::nullopt;
}

void LineaModbus::Arrancar() {
  if (estado_ != Estado::Libre) return;
  if (detenida_) {
    // Asked after the ending: it ends as the ending's.
    std::deque<Peticion> cola = std::move(cola_);
    cola_.clear();
    for (Peticion& p : cola)
      if (p.alTerminar) p.alTerminar(ResultadoTransaccion::Cerrando, {});
    return;
  }
  const Reloj::Instante ahora = reloj_.Ahora();
  if (conDeuda_ > 0 || !enCamino_.empty()) {
    OlvidarViejas(ahora);
    // A late reply already in may free its slave before the choice; one still arriving holds
    // the line, which must not send over it.
    if (TomarLlegados(ahora)) {
      despertar_.Programar(finUltimaTrama_ + EsperaTrozo(), [this] { Arrancar(); });
      return;
    }
  }
  std::optional<Peticion> p = Elegir();
  if (!p) {
    if (auto libre = ProximoDesbloqueo(ahora)) despertar_.Programar(*libre, [this] { Arrancar(); });
    return;
  }
  actual_ = std::move(*p);
  informe_ = InformeTransaccion{};
  informe_.linea = numero_;
  informe_.direccion = actual_.direccion;
  entrada_.clear();
  estado_ = Estado::Silencio;
  const Reloj::Instante listo = finUltimaTrama_ + Silencio();
  if (ahora < listo) {
    limite_.Programar(listo, [this] { Enviar(); });
    return;
  }
  Enviar();
}

void LineaModbus::Enviar() {
  const Reloj::Instante ahora = reloj_.Ahora();
  informe_.inicio = informe_.finPedido = informe_.ultimoByte = ahora;
  if (!linea_.EstaAbierta()) {
    Terminar(ResultadoTransaccion::LineaCerrada);
    return;
  }
  // Bytes waiting now are no reply to this request.
  std::vector<uint8_t> viejos = std::move(enCamino_);
  enCamino_.clear();
  linea_.DescartarEntrada(viejos);
  if (!viejos.empty()) Atribuir(viejos, false);
  tardiaPropia_ = false;
  if (!linea_.Escribir(actual_.pedido)) {
    informe_.finPedido = informe_.ultimoByte = reloj_.Ahora();
    finUltimaTrama_ = informe_.finPedido;
    Terminar(ResultadoTransaccion::ErrorEscritura);
    return;
  }
  informe_.finPedido = informe_.ultimoByte = reloj_.Ahora();
  finVentana_ = informe_.finPedido + actual_.ventana;
  estado_ = Estado::Esperando;
  limite_.Programar(finVentana_, [this] { AlLimite(); });
  // A reply already in (a fast device) ends the transaction now.
  Recibido(false);
}

LineaModbus::Frente LineaModbus::FrenteTardio(std::span<const uint8_t> bytes, size_t& largo) const {
  if (bytes.empty() || conDeuda_ == 0 || deudas_[bytes[0]].empty()) return Frente::Ninguno;
  const auto& pedido = deudas_[bytes[0]].front().pedido;
  if (bytes.size() < 2) return Frente::Incompleto;
  const std::vector<uint8_t> recibido(bytes.begin(), bytes.end());
  largo = LargoRespuesta(pedido, recibido);
  if (bytes.size() < largo) return Frente::Incompleto;
  const std::vector<uint8_t> trama(bytes.begin(), bytes.begin() + largo);
  return Contestada(JuzgarRespuesta(pedido, trama)) ? Frente::Entero : Frente::Danado;
}

bool LineaModbus::QuitarTardias() {
  const uint8_t esclavo = actual_.pedido.empty() ? 0 : actual_.pedido[0];
  while (!entrada_.empty()) {
    const uint8_t de = entrada_[0];
    // Its reply to this very request is this one's, whichever copy it answers.
    if (de == esclavo && !deudas_[de].empty() && deudas_[de].front().pedido == actual_.pedido)
      return true;
    size_t largo = 0;
    switch (FrenteTardio(entrada_, largo)) {
      case Frente::Incompleto:
        return false;
      case Frente::Entero:
        Pagada(de, std::span(entrada_).first(largo), reloj_.Ahora());
        entrada_.erase(entrada_.begin(), entrada_.begin() + static_cast<ptrdiff_t>(largo));
        continue;
      default:
        // No late frame, or a damaged one: judged as this request's reply.
        return true;
    }
  }
  return true;
}

bool LineaModbus::TomarLlegados(Reloj::Instante ahora) {
  std::vector<uint8_t> llegados = std::move(enCamino_);
  enCamino_.clear();
  const size_t antes = llegados.size();
  linea_.LeerDisponible(llegados);
  // The bus was busy: the silence before the next request counts from now.
  if (llegados.size() > antes) finUltimaTrama_ = ahora;
  if (llegados.empty()) return false;
  Atribuir(llegados, ahora - finUltimaTrama_ < EsperaTrozo());
  return !enCamino_.empty();
}

void LineaModbus::Atribuir(std::span<const uint8_t> bytes, bool puedeSeguir) {
  const Reloj::Instante ahora = reloj_.Ahora();
  while (!bytes.empty()) {
    const uint8_t de = bytes[0];
    size_t largo = 0;
    const Frente frente = FrenteTardio(bytes, largo);
    if (frente == Frente::Ninguno) break;
    if (frente == Frente::Entero) {
      Pagada(de, bytes.first(largo), ahora);
      bytes = bytes.subspan(largo);
      continue;
    }
    if (frente == Frente::Incompleto && puedeSeguir) {
      // Its end is still on the wire.
      enCamino_.assign(bytes.begin(), bytes.end());
      return;
    }
    // Cut or damaged, it is still that slave's late reply.
    diagnostico_.Tardios(numero_, DireccionDe(de), bytes, ahora);
    return;
  }
  if (!bytes.empty()) diagnostico_.Tardios(numero_, 0, bytes, ahora);
}

void LineaModbus::Recibido(bool alFinal) {
  if (estado_ != Estado::Esperando && estado_ != Estado::Vaciando) return;
  const size_t antes = entrada_.size();
  linea_.LeerDisponible(entrada_);
  const Reloj::Instante ahora = reloj_.Ahora();
  if (entrada_.size() > antes) informe_.ultimoByte = ahora;
  // A device gone away brings nothing more.
  if (!linea_.EstaAbierta()) alFinal = true;
  if (estado_ == Estado::Vaciando) {
    if (alFinal) {
      Terminar(juicio_);
    } else if (entrada_.size() > antes) {
      limite_.Programar(std::min(ahora + EsperaTrozo(), finVentana_),
                        [this] { Terminar(juicio_); });
    }
    return;
  }
  if (!QuitarTardias()) {
    if (!alFinal) return;
    // A late frame still arriving at the window's end: nothing of it is this request's.
    Atribuir(entrada_, false);
    entrada_.clear();
  }
  const size_t largo =
      entrada_.size() >= 2 ? LargoRespuesta(actual_.pedido, entrada_) : kLargoExcepcion;
  if (entrada_.size() < largo && !alFinal) return;
  const size_t juzgados = std::min(largo, entrada_.size());
  const std::vector<uint8_t> trama(entrada_.begin(), entrada_.begin() + juzgados);
  juicio_ = JuzgarRespuesta(actual_.pedido, trama);
  if (Contestada(juicio_)) {
    // What came after a whole reply is no part of it.
    sobra_.assign(entrada_.begin() + juzgados, entrada_.end());
    entrada_.resize(juzgados);
    Terminar(juicio_);
  } else if (alFinal) {
    Terminar(juicio_);
  } else {
    // The rest of a bad frame must not become the start of the next reply; never past the
    // window.
    estado_ = Estado::Vaciando;
    limite_.Programar(std::min(informe_.ultimoByte + EsperaTrozo(), finVentana_),
                      [this] { Terminar(juicio_); });
  }
}

void LineaModbus::AlLimite() {
  Recibido(true);
}

void LineaModbus::Terminar(ResultadoTransaccion r) {
  limite_.Cancelar();
  const bool enviado = r != ResultadoTransaccion::LineaCerrada;
  const Reloj::Instante ahora = reloj_.Ahora();
  informe_.fin = ahora;
  if (enviado) finUltimaTrama_ = ahora;
  if (enviado) linea_.FinTransaccion();
  const uint8_t esclavo = actual_.pedido.empty() ? 0 : actual_.pedido[0];
  auto& deudas = deudas_[esclavo];
  // Modbus TCP tells each reply's request by its transaction id: nobody owes anything.
  const bool conDeudas = linea_.Tipo() != TipoLinea::ModbusTcp;
  if (conDeudas && (r == ResultadoTransaccion::SinRespuesta || r == ResultadoTransaccion::Corta)) {
    // The slave answered an older request in this one's window and then nothing: it answers
    // again, and the frame may have been this one's. What it owed before is forgotten, so that
    // a request it never heard cannot cost it every reply after.
    if (tardiaPropia_ && !deudas.empty()) {
      deudas.clear();
      --conDeuda_;
    }
    // No reply, or a cut one: it may still be on its way.
    AnotarDeuda(esclavo, actual_.pedido, informe_.finPedido, informe_.finPedido + ventanaTardia_,
                informe_.finPedido + kVidaDeuda * ventanaTardia_);
  } else if (conDeudas && Contestada(r) && !deudas.empty() &&
             deudas.front().pedido == actual_.pedido) {
    // The frame may have answered the earlier copy of this request; then this one's own is
    // still owed, and as long as any: a slave or gateway that queues what it is asked answers
    // it after the copies before it, later than the first one was.
    deudas.pop_front();
    if (deudas.empty()) --conDeuda_;
    AnotarDeuda(esclavo, actual_.pedido, informe_.finPedido, informe_.finPedido + ventanaTardia_,
                informe_.finPedido + kVidaDeuda * ventanaTardia_);
  }
  informe_.pedido = enviado ? std::span<const uint8_t>(actual_.pedido) : std::span<const uint8_t>{};
  informe_.respuesta = entrada_;
  informe_.resultado = r;
  diagnostico_.Transaccion(informe_);
  if (!sobra_.empty()) {
    const std::vector<uint8_t> sobra = std::move(sobra_);
    sobra_.clear();
    Atribuir(sobra, true);
  }
  estado_ = Estado::Libre;
  auto alTerminar = std::move(actual_.alTerminar);
  actual_.alTerminar = nullptr;
  const std::vector<uint8_t> respuesta = std::move(entrada_);
  entrada_.clear();
  if (alTerminar) alTerminar(r, respuesta);
  if (alQuedarLibre && estado_ == Estado::Libre) alQuedarLibre();
  Despertar();
}

}  // namespace zunel
