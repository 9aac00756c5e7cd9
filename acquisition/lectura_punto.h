#pragma once
// Turns one point into one value by its type code.

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "acquisition/modbus_maestro.h"
#include "acquisition/puertos.h"

namespace zunel {

// Type codes of DirTipo.
constexpr int16_t kTipoAnalogo = 1;        // value 256 and status 257
constexpr int16_t kTipoDigital = 2;        // register 1280
constexpr int16_t kTipoAnalogoSinCrc = 3;  // register 256 alone
// Codes above 100 read the register with that number; any other code reads like 1.

class LectorPuntos {
 public:
  LectorPuntos(MaestroModbus& maestro, Puertos& puertos, DiagnosticoLineas& diagnostico,
               RegistroEventos& registro);

  // Setting lectura_agrupada: an analog point's value and status in one request. Start-up and
  // every configuration save set it, and the modules found refusing it are asked again.
  void FijarLecturaAgrupada(bool agrupada);
  bool LecturaAgrupada() const { return agrupada_; }

  // The reading, or -555 when there is none; never fails.
  int32_t LeerPunto(int32_t direccion, int32_t tipo, int32_t cantidad);

 private:
  int32_t LeerPorTipo(int32_t direccion, int32_t tipo, int32_t cantidad);
  int32_t LeerConReintento(int32_t direccion, int32_t registro, int32_t cantidad,
                           const char* mensaje);
  int32_t LeerAnalogo(int32_t direccion, int32_t cantidad, bool avisar);
  // Value and status, in one request or in two as the setting and the module allow.
  void LeerValorYEstado(int32_t direccion, int32_t cantidad, int32_t& valor, int32_t& estado);
  void Avisar(const char* texto, int32_t direccion, int32_t valor);

  MaestroModbus& maestro_;
  Puertos& puertos_;
  DiagnosticoLineas& diagnostico_;
  RegistroEventos& registro_;
  std::vector<uint8_t> respuesta_;
  bool agrupada_ = false;
  // Configured addresses whose module refused the grouped read, read in two requests since.
  std::bitset<DiagnosticoLineas::kMaximaDireccion + 1> sinAgrupar_;
};

}  // namespace zunel
