/*
 * Reads a point as a chain of single requests that ends in one value. LecturaPunto holds the step:
 * Registro and Cantidad say what to read now, and Recibir takes the answer and moves on, repeats
 * or ends. LectorPuntos drives it: AvanzarSinLinea makes the reads that need no line, and Seguir
 * queues one request at a time, whose end calls Seguir again. Readings with a status register pass
 * through Juzgar, which checks status and scale; the others take their value as it comes. The
 * result goes to the diagnosis, then to the caller's function.
 */
#include "acquisition/lectura_punto.h"

#include "acquisition/tabla_puntos.h"

namespace zunel {
namespace {

constexpr int32_t kRegistroValor = 256;
constexpr int32_t kRegistroEstado = 257;
constexpr int32_t kRegistroDigital = 1280;
// Analog channels are tenths of a degree: 1500 is 150.0.
constexpr int32_t kLimiteAnalogo = 1500;

}  // namespace

LecturaPunto::LecturaPunto(LectorPuntos& lector, int32_t direccion, int32_t tipo, int32_t cantidad)
    : lector_(lector), direccion_(direccion), tipo_(tipo), cantidad_(cantidad) {
  // These read one register with no status or scale check; a code such as 300 reads register 300.
  if (tipo == kTipoDigital || tipo == kTipoAnalogoSinCrc || tipo > 100) {
    paso_ = Paso::Simple;
    registro_ = tipo == kTipoDigital         ? kRegistroDigital
                : tipo == kTipoAnalogoSinCrc ? kRegistroValor
                                             : tipo;
  } else {
    IntentoAnalogo();
  }
}

// The grouped read starts at 256 and takes two registers, so it covers the status at 257 as well.
int32_t LecturaPunto::Registro() const {
  if (paso_ == Paso::Simple) return registro_;
  return paso_ == Paso::Estado ? kRegistroEstado : kRegistroValor;
}

void LecturaPunto::IntentoAnalogo() {
  paso_ = lector_.Agrupar(direccion_, cantidad_) ? Paso::Agrupada : Paso::Valor;
}

void LecturaPunto::Recibir(std::span<const int32_t> valores, bool rechazada) {
  const int32_t v = valores.empty() ? kSinLectura : valores[0];
  switch (paso_) {
    case Paso::Simple:
      // The step stays Simple, so the same register is asked once more; a second failure is kept
      // as the result without a message.
      if (v == kSinLectura && intento_ == 0) {
        lector_.Avisar(tipo_ == kTipoDigital ? "Lectura incorrecta modulo digital "
                                             : "Lectura incorrecta modulo analogo ",
                       direccion_, v);
        intento_ = 1;
        return;
      }
      valor_ = v;
      paso_ = Paso::Fin;
      break;
    case Paso::Agrupada:
      // A refusal uses up no attempt: the same try goes on with two separate reads, value first.
      if (rechazada) {
        lector_.SinAgrupar(direccion_);
        paso_ = Paso::Valor;
        return;
      }
      valor_ = v;
      estado_ = valores.size() > 1 ? valores[1] : kSinLectura;
      Juzgar();
      return;
    case Paso::Valor:
      valor_ = v;
      if (v == kSinLectura) {
        // No value, no reading, whatever the status says: it is not asked, so that a silent
        // module is not asked another register while its reply may still be on its way.
        estado_ = kSinLectura;
        Juzgar();
        return;
      }
      paso_ = Paso::Estado;
      return;
    case Paso::Estado:
      estado_ = v;
      Juzgar();
      return;
    case Paso::Fin:
      return;
  }
  // Reached only from Simple; the other steps report through Juzgar and have returned by now.
  if (paso_ == Paso::Fin) lector_.Leido(direccion_, tipo_, valor_);
}

// Ends the try with a reading or starts the second one. The scale test leaves out both ends: 1499
// (149.9) passes, 1500 does not.
void LecturaPunto::Juzgar() {
  const bool avisar = intento_ == 0;
  // Both low status bits set: the module flags the channel as bad. A failed status read
  // (-555) has the low bits 01 and passes.
  if ((estado_ & 3) == 3) {
    if (avisar) lector_.Avisar("Lectura CRC incorrecta ", direccion_, valor_);
    valor_ = kSinLectura;
  } else if (!(valor_ > kSinLectura && valor_ < kLimiteAnalogo)) {
    if (avisar) lector_.Avisar("Lectura error o fuera de escala ", direccion_, valor_);
    valor_ = kSinLectura;
  }
  // One silent retry of both reads.
  if (valor_ == kSinLectura && intento_ == 0) {
    intento_ = 1;
    // Without grouping, a point costs at most four reads: 256 and 257, twice.
    IntentoAnalogo();
    return;
  }
  paso_ = Paso::Fin;
  lector_.Leido(direccion_, tipo_, valor_);
}

LectorPuntos::LectorPuntos(MaestroModbus& maestro, Puertos& puertos, DiagnosticoLineas& diagnostico,
                           RegistroEventos& registro)
    : maestro_(maestro), puertos_(puertos), diagnostico_(diagnostico), registro_(registro) {}

void LectorPuntos::FijarLecturaAgrupada(bool agrupada) {
  agrupada_ = agrupada;
  sinAgrupar_.reset();
}

bool LectorPuntos::Agrupar(int32_t direccion, int32_t cantidad) const {
  // The bitset must not be indexed outside its size, so an address beyond it cannot be remembered
  // as refusing.
  const bool conocida = direccion >= 0 && direccion < static_cast<int32_t>(sinAgrupar_.size());
  // The callers' count is always 1: a grouped read is the two registers, nothing more.
  return agrupada_ && cantidad == 1 && !(conocida && sinAgrupar_[direccion]);
}

void LectorPuntos::SinAgrupar(int32_t direccion) {
  if (direccion >= 0 && direccion < static_cast<int32_t>(sinAgrupar_.size()))
    sinAgrupar_[direccion] = true;
  registro_.Registrar("Modulo " + std::to_string(direccion) + " no admite lectura agrupada", true);
}

void LectorPuntos::Avisar(const char* texto, int32_t direccion, int32_t valor) {
  puertos_.AvisoDesconexion(texto + std::to_string(direccion) + " = " + std::to_string(valor));
}

void LectorPuntos::Leido(int32_t direccion, int32_t tipo, int32_t valor) {
  diagnostico_.Punto(direccion, tipo, valor);
}

// Lives in a list so that the references and iterators held by queued requests stay valid while
// other readings come and go.
struct LectorPuntos::Suelta {
  LecturaPunto lectura;
  std::function<void(int32_t)> alLeer;
};

// Defined where Suelta is complete, which destroying sueltas_ needs.
LectorPuntos::~LectorPuntos() = default;

bool LectorPuntos::AvanzarSinLinea(LecturaPunto& lectura) {
  while (!lectura.Terminada()) {
    int32_t valores[2];
    bool rechazada = false;
    const std::span<int32_t> leidos(valores, lectura.Agrupada() ? 2 : 1);
    if (!maestro_.LeerSinLinea(lectura.Direccion(), lectura.Registro(), lectura.Cantidad(), leidos,
                               rechazada))
      return false;
    lectura.Recibir(leidos, rechazada);
  }
  return true;
}

Peticion LectorPuntos::PeticionDe(LecturaPunto& lectura, std::function<void()> despues) {
  return maestro_.PeticionLectura(
      lectura.Direccion(), lectura.Registro(), lectura.Cantidad(),
      [&lectura, despues = std::move(despues)](std::span<const int32_t> valores, bool rechazada) {
        // Recibir runs before despues, so that despues finds the reading already at its next step.
        lectura.Recibir(valores, rechazada);
        if (despues) despues();
      });
}

void LectorPuntos::LeerPunto(int32_t direccion, int32_t tipo, int32_t cantidad,
                             std::function<void(int32_t)> alLeer) {
  Seguir(sueltas_.insert(
      sueltas_.end(), Suelta{LecturaPunto(*this, direccion, tipo, cantidad), std::move(alLeer)}));
}

void LectorPuntos::Seguir(std::list<Suelta>::iterator suelta) {
  LecturaPunto& lectura = suelta->lectura;
  if (!AvanzarSinLinea(lectura)) {
    const int linea = MaestroModbus::LineaDeDireccion(lectura.Direccion());
    maestro_.Linea(linea).Encolar(PeticionDe(lectura, [this, suelta] { Seguir(suelta); }));
    return;
  }
  // Callback and value are taken out first: erasing the entry destroys lectura with it.
  auto alLeer = std::move(suelta->alLeer);
  const int32_t valor = lectura.Valor();
  sueltas_.erase(suelta);
  maestro_.Despues([alLeer = std::move(alLeer), valor] {
    if (alLeer) alLeer(valor);
  });
}

}  // namespace zunel
