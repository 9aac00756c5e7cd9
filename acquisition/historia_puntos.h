#pragma once
// The recent trend of every point, in memory only: the last 15 minutes at one value a second and
// the last 24 hours as one-minute minimum, mean and maximum. A restart loses it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "acquisition/tabla_puntos.h"
#include "platform/reloj.h"

namespace zunel {

// What the cycle hands over once its last point is read: the scaled values and the time.
class AnotadorCiclo {
 public:
  virtual ~AnotadorCiclo() = default;
  virtual void AnotarCiclo(const TablaPuntos& tabla, const FechaHora& hora) noexcept = 0;
};

// The trend's time line: seconds since 1970-01-01 00:00 of the local wall clock, no time zone.
int64_t SegundosLocales(const FechaHora& f);
FechaHora HoraLocalDe(int64_t segundos);

struct ClavePunto {
  int16_t DirModulo = 0;
  int16_t DirTipo = 0;
  bool operator==(const ClavePunto&) const = default;
};

struct MuestraMinuto {
  int16_t minimo = kSinLectura;
  int16_t media = kSinLectura;
  int16_t maximo = kSinLectura;
};

class HistoriaPuntos final : public AnotadorCiclo {
 public:
  static constexpr int kCiclos = 15 * 60;  // cycles come at most once a second
  static constexpr int kMinutos = 24 * 60;
  // Two cycles further apart than this, and than twice the interval before, are not joined.
  static constexpr int64_t kPausaMinima = 10;

  HistoriaPuntos();

  // Records every point of the table at this time. Each minute aggregates every value it got.
  // Never throws: on a fault the trend is dropped, acquisition is not touched.
  void AnotarCiclo(const TablaPuntos& tabla, const FechaHora& hora) noexcept override;

  // Matches the series to the table's points by module address and type (the n-th point of a
  // key takes the n-th series of that key): kept points keep their past, new ones start empty,
  // removed ones are dropped. The feed calls it whenever the table has changed.
  void Seguir(const TablaPuntos& tabla);

  int NumPuntos() const { return static_cast<int>(series_.size()); }
  ClavePunto Clave(int i) const { return series_[i]->clave; }
  const std::string& Nombre(int i) const { return series_[i]->nombre; }
  int16_t Actual(int i) const { return series_[i]->actual; }
  // Grows whenever the set of points or their names change.
  uint64_t Version() const { return version_; }

  // The ring slots of the cycles recorded from `desde` on, oldest first.
  std::vector<int> Ciclos(int64_t desde) const;
  int64_t SegundoCiclo(int ranura) const { return selloCiclo_[ranura]; }
  // Whether acquisition ran without a pause from the cycle before.
  bool CicloContinuo(int ranura) const { return continuoCiclo_[ranura]; }
  int16_t ValorCiclo(int i, int ranura) const { return series_[i]->ciclos[ranura]; }

  // Whether some cycle fell into this local minute (segundo / 60) of the last 24 hours, and
  // whether its first cycle followed the one before without a pause.
  bool MinutoGuardado(int64_t minuto) const;
  bool MinutoContinuo(int64_t minuto) const;
  MuestraMinuto MinutoEn(int i, int64_t minuto) const;

  // The local second of the last feed, kNunca before the first.
  static constexpr int64_t kNunca = INT64_MIN;
  int64_t UltimoSegundo() const { return ultimo_; }
  // Memory held by the rings, for the benchmarks.
  size_t BytesReservados() const;

 private:
  struct Serie {
    Serie(ClavePunto c, std::string n);
    ClavePunto clave;
    std::string nombre;
    int16_t actual = kSinLectura;
    std::array<int16_t, kCiclos> ciclos;
    std::array<MuestraMinuto, kMinutos> minutos;
    // The running minute.
    int32_t suma = 0;
    int32_t cuenta = 0;
    int16_t minimo = 0, maximo = 0;
  };

  bool MismosPuntos(const TablaPuntos& tabla) const;
  // The clock went back: what lies after it can no longer be told apart from what comes.
  void OlvidarDesde(int64_t segundo);

  std::vector<std::unique_ptr<Serie>> series_;
  // The time of each ring slot, shared by all series; a minute slot that does not hold the
  // asked minute is a gap, so a jump of the clock needs no clearing.
  std::array<int64_t, kCiclos> selloCiclo_;
  std::array<bool, kCiclos> continuoCiclo_{};
  std::array<int64_t, kMinutos> selloMinuto_;
  std::array<bool, kMinutos> continuoMinuto_{};
  int siguiente_ = 0;  // the cycle slot written next
  int64_t minutoEnCurso_ = kNunca;
  int64_t ultimo_ = kNunca;
  int64_t intervalo_ = 0;  // between the last two cycles
  uint64_t version_ = 0;
};

}  // namespace zunel
