#pragma once
// Turns one point into one value by its type code.

#include <bitset>
#include <cstdint>
#include <functional>
#include <list>
#include <span>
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

class LectorPuntos;

// One point's reading as a sequence of reads, one request at a time: ask Registro and Cantidad,
// read them, hand the values to Recibir, until Terminada. The checks, retries and messages are
// those of LeerPunto.
class LecturaPunto {
 public:
  LecturaPunto(LectorPuntos& lector, int32_t direccion, int32_t tipo, int32_t cantidad);

  bool Terminada() const { return paso_ == Paso::Fin; }
  int32_t Direccion() const { return direccion_; }
  // The read to make now: its first register and its count.
  int32_t Registro() const;
  int32_t Cantidad() const { return Agrupada() ? 2 : cantidad_; }
  // Value and status in one read, which the module may refuse.
  bool Agrupada() const { return paso_ == Paso::Agrupada; }
  // The values of that read (as many as its count asks, one for an ungrouped read); `rechazada`
  // when the module refused a grouped read as such.
  void Recibir(std::span<const int32_t> valores, bool rechazada);
  // The reading, or -555; once Terminada.
  int32_t Valor() const { return valor_; }

 private:
  enum class Paso { Simple, Agrupada, Valor, Estado, Fin };
  void IntentoAnalogo();
  void Juzgar();

  LectorPuntos& lector_;
  int32_t direccion_, tipo_, cantidad_;
  Paso paso_ = Paso::Fin;
  int32_t registro_ = 0;
  int intento_ = 0;
  int32_t valor_ = -555, estado_ = -555;
};

class LectorPuntos {
 public:
  ~LectorPuntos();
  LectorPuntos(MaestroModbus& maestro, Puertos& puertos, DiagnosticoLineas& diagnostico,
               RegistroEventos& registro);

  // Setting lectura_agrupada: an analog point's value and status in one request. Start-up and
  // every configuration save set it, and the modules found refusing it are asked again.
  void FijarLecturaAgrupada(bool agrupada);
  bool LecturaAgrupada() const { return agrupada_; }

  // A point read outside the cycle (AutoScan, manual creation): its reads go on its line between
  // two transactions; `alLeer` gets the reading, or -555, on the event loop, never inside this
  // call. Never fails.
  void LeerPunto(int32_t direccion, int32_t tipo, int32_t cantidad,
                 std::function<void(int32_t)> alLeer);
  // Takes `lectura` through the reads that need no line (simulated, not representable, the
  // ending); true once it is done.
  bool AvanzarSinLinea(LecturaPunto& lectura);
  // The request of `lectura`'s next read, which needs a line; its end hands the values to the
  // lectura, which must outlive it, and then runs `despues`.
  Peticion PeticionDe(LecturaPunto& lectura, std::function<void()> despues);

 private:
  friend class LecturaPunto;
  struct Suelta;
  void Seguir(std::list<Suelta>::iterator suelta);
  bool Agrupar(int32_t direccion, int32_t cantidad) const;
  void SinAgrupar(int32_t direccion);
  void Avisar(const char* texto, int32_t direccion, int32_t valor);
  void Leido(int32_t direccion, int32_t tipo, int32_t valor);

  MaestroModbus& maestro_;
  Puertos& puertos_;
  DiagnosticoLineas& diagnostico_;
  RegistroEventos& registro_;
  bool agrupada_ = false;
  std::list<Suelta> sueltas_;
  // Configured addresses whose module refused the grouped read, read in two requests since.
  std::bitset<DiagnosticoLineas::kMaximaDireccion + 1> sinAgrupar_;
};

}  // namespace zunel
