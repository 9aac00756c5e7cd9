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

LectorPuntos::LectorPuntos(MaestroModbus& maestro, Puertos& puertos, DiagnosticoLineas& diagnostico,
                           RegistroEventos& registro)
    : maestro_(maestro), puertos_(puertos), diagnostico_(diagnostico), registro_(registro) {}

void LectorPuntos::FijarLecturaAgrupada(bool agrupada) {
  agrupada_ = agrupada;
  sinAgrupar_.reset();
}

void LectorPuntos::LeerValorYEstado(int32_t direccion, int32_t cantidad, int32_t& valor,
                                    int32_t& estado) {
  const bool conocida = direccion >= 0 && direccion < static_cast<int32_t>(sinAgrupar_.size());
  // The callers' count is always 1: a grouped read is the two registers, nothing more.
  if (agrupada_ && cantidad == 1 && !(conocida && sinAgrupar_[direccion])) {
    int32_t valores[2];
    if (maestro_.LeerRegistros(direccion, kRegistroValor, valores, respuesta_)) {
      valor = valores[0];
      estado = valores[1];
      return;
    }
    if (conocida) sinAgrupar_[direccion] = true;
    registro_.Registrar("Modulo " + std::to_string(direccion) + " no admite lectura agrupada",
                        true);
  }
  valor = maestro_.LeerRegistro(direccion, kRegistroValor, cantidad, respuesta_);
  estado = maestro_.LeerRegistro(direccion, kRegistroEstado, cantidad, respuesta_);
}

void LectorPuntos::Avisar(const char* texto, int32_t direccion, int32_t valor) {
  puertos_.AvisoDesconexion(texto + std::to_string(direccion) + " = " + std::to_string(valor));
}

int32_t LectorPuntos::LeerConReintento(int32_t direccion, int32_t registro, int32_t cantidad,
                                       const char* mensaje) {
  int32_t valor = maestro_.LeerRegistro(direccion, registro, cantidad, respuesta_);
  if (valor != kSinLectura) return valor;
  Avisar(mensaje, direccion, valor);
  return maestro_.LeerRegistro(direccion, registro, cantidad, respuesta_);
}

int32_t LectorPuntos::LeerAnalogo(int32_t direccion, int32_t cantidad, bool avisar) {
  int32_t valor = kSinLectura, estado = kSinLectura;
  LeerValorYEstado(direccion, cantidad, valor, estado);
  // Both low status bits set: the module flags the channel as bad. A failed status read
  // (-555) has the low bits 01 and passes.
  if ((estado & 3) == 3) {
    if (avisar) Avisar("Lectura CRC incorrecta ", direccion, valor);
    return kSinLectura;
  }
  if (!(valor > kSinLectura && valor < kLimiteAnalogo)) {
    if (avisar) Avisar("Lectura error o fuera de escala ", direccion, valor);
    return kSinLectura;
  }
  return valor;
}

int32_t LectorPuntos::LeerPunto(int32_t direccion, int32_t tipo, int32_t cantidad) {
  const int32_t valor = LeerPorTipo(direccion, tipo, cantidad);
  diagnostico_.Punto(direccion, tipo, valor);
  return valor;
}

int32_t LectorPuntos::LeerPorTipo(int32_t direccion, int32_t tipo, int32_t cantidad) {
  if (tipo == kTipoDigital) {
    return LeerConReintento(direccion, kRegistroDigital, cantidad,
                            "Lectura incorrecta modulo digital ");
  }
  if (tipo == kTipoAnalogoSinCrc || tipo > 100) {
    int32_t registro = tipo == kTipoAnalogoSinCrc ? kRegistroValor : tipo;
    return LeerConReintento(direccion, registro, cantidad, "Lectura incorrecta modulo analogo ");
  }
  int32_t valor = LeerAnalogo(direccion, cantidad, true);
  if (valor != kSinLectura) return valor;
  return LeerAnalogo(direccion, cantidad, false);
}

}  // namespace zunel
