/*
 * Keeps the recent trend of the table's points in two rings, one slot per cycle and one per
 * minute. AnotarCiclo first lets Seguir line the series up with the table, so that index i means
 * the same point in both, then stamps the slots and writes the values. The stamps are shared by
 * all series: clearing one hides that slot for every point and leaves the values alone. Ciclos and
 * the minute readers check them before a slot counts.
 */
#include "acquisition/historia_puntos.h"

#include <algorithm>

#include "platform/numeros.h"

namespace zunel {
namespace {

// Rounds down where C++ truncates toward zero, so times before 1970 fall in the right day or
// minute: -1 / 60 gives -1, not 0.
int64_t DivisionPiso(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The slot is never negative, even for times before 1970: with 1440 slots, t = -1 gives -1 + 1440
// = 1439.
size_t Ranura(int64_t t, int64_t tamano) {
  return static_cast<size_t>(t - DivisionPiso(t, tamano) * tamano);
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DiasDesdeCivil(int64_t y, int m, int d) {
  // Years run from March here, so a leap day comes last, and January and February count to the
  // year before.
  y -= m <= 2;
  const int64_t era = DivisionPiso(y, 400);
  const int64_t yoe = y - era * 400;
  // Days since 1 March: 1 March gives 0, and 1 January, as month 10, gives (1530 + 2) / 5 = 306.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

int64_t SegundosLocales(const FechaHora& f) {
  return DiasDesdeCivil(f.anio, f.mes, f.dia) * 86400 + f.hora * 3600 + f.minuto * 60 + f.segundo;
}

FechaHora HoraLocalDe(int64_t segundos) {
  const int64_t dias = DivisionPiso(segundos, 86400);
  const int64_t resto = segundos - dias * 86400;
  const int64_t z = dias + 719468;
  const int64_t era = DivisionPiso(z, 146097);
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  FechaHora f;
  f.dia = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  f.mes = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  f.anio = static_cast<int>(yoe + era * 400 + (f.mes <= 2));
  f.hora = static_cast<int>(resto / 3600);
  f.minuto = static_cast<int>(resto / 60 % 60);
  f.segundo = static_cast<int>(resto % 60);
  return f;
}

HistoriaPuntos::Serie::Serie(ClavePunto c, std::string n) : clave(c), nombre(std::move(n)) {
  ciclos.fill(kSinLectura);
  minutos.fill(MuestraMinuto{});
}

HistoriaPuntos::HistoriaPuntos() {
  selloCiclo_.fill(kNunca);
  selloMinuto_.fill(kNunca);
}

// Order counts: the same points in another order are a difference, because the readers go by
// index.
bool HistoriaPuntos::MismosPuntos(const TablaPuntos& tabla) const {
  const int n = std::clamp<int>(tabla.NumLecturas, 0, TablaPuntos::kCapacidad);
  if (n != NumPuntos()) return false;
  for (int i = 0; i < n; ++i) {
    const Lectura& p = tabla.Lecturas[i];
    const Serie& s = *series_[i];
    if (s.clave.DirModulo != p.DirModulo || s.clave.DirTipo != p.DirTipo ||
        s.nombre != p.NombreModulo)
      return false;
  }
  return true;
}

void HistoriaPuntos::Seguir(const TablaPuntos& tabla) {
  if (MismosPuntos(tabla)) return;
  const int n = std::clamp<int>(tabla.NumLecturas, 0, TablaPuntos::kCapacidad);
  std::vector<std::unique_ptr<Serie>> nuevas;
  nuevas.reserve(n);
  for (int i = 0; i < n; ++i) {
    const Lectura& p = tabla.Lecturas[i];
    const ClavePunto clave{p.DirModulo, p.DirTipo};
    // The first series of this key not yet taken, in the old order.
    auto vieja = std::find_if(series_.begin(), series_.end(),
                              [&](const auto& s) { return s && s->clave == clave; });
    if (vieja != series_.end()) {
      // The move leaves a null in series_, which the search skips, so a second point with the same
      // key gets the second series.
      nuevas.push_back(std::move(*vieja));
      nuevas.back()->nombre = p.NombreModulo;
    } else {
      nuevas.push_back(std::make_unique<Serie>(clave, p.NombreModulo));
    }
  }
  series_ = std::move(nuevas);
  ++version_;
}

void HistoriaPuntos::OlvidarDesde(int64_t segundo) {
  for (int r = 0; r < kCiclos; ++r)
    if (selloCiclo_[r] != kNunca && selloCiclo_[r] >= segundo) selloCiclo_[r] = kNunca;
  // The minute that holds segundo stays. If 12:05:30 is followed by 12:03:10, cycles from 12:03:11
  // on and minutes 12:04 and 12:05 are dropped, while AnotarCiclo starts 12:03 afresh.
  const int64_t minuto = DivisionPiso(segundo, 60);
  for (int r = 0; r < kMinutos; ++r)
    if (selloMinuto_[r] != kNunca && selloMinuto_[r] > minuto) selloMinuto_[r] = kNunca;
}

void HistoriaPuntos::AnotarCiclo(const TablaPuntos& tabla, const FechaHora& hora) noexcept {
  try {
    Seguir(tabla);
    const int64_t segundo = SegundosLocales(hora);
    bool continuo = false;
    if (ultimo_ != kNunca && segundo < ultimo_) {
      OlvidarDesde(segundo + 1);
      intervalo_ = 0;
    } else if (ultimo_ != kNunca) {
      // After an interval of 1 s, a gap of 10 s still joins and one of 11 s does not; after 30 s
      // the limit is 60 s.
      const int64_t intervalo = segundo - ultimo_;
      // The first interval sets the pace; a pause is only seen against a pace.
      continuo = intervalo_ == 0 || intervalo <= std::max(kPausaMinima, 2 * intervalo_);
      intervalo_ = intervalo;
    }
    ultimo_ = segundo;

    const int rc = siguiente_;
    siguiente_ = (siguiente_ + 1) % kCiclos;
    selloCiclo_[rc] = segundo;
    continuoCiclo_[rc] = continuo;

    const int64_t minuto = DivisionPiso(segundo, 60);
    const bool minutoNuevo = minuto != minutoEnCurso_;
    minutoEnCurso_ = minuto;
    const size_t rm = Ranura(minuto, kMinutos);
    if (minutoNuevo) continuoMinuto_[rm] = continuo;
    selloMinuto_[rm] = minuto;

    for (int i = 0; i < NumPuntos(); ++i) {
      Serie& s = *series_[i];
      const int16_t v = tabla.Lecturas[i].Valor;
      s.actual = v;
      s.ciclos[rc] = v;
      // The sum and the extremes wait for the minute's first good value, so a failed reading never
      // enters them.
      if (minutoNuevo) s.cuenta = 0;
      if (v != kSinLectura) {
        if (s.cuenta == 0) {
          s.suma = 0;
          s.minimo = s.maximo = v;
        }
        s.minimo = std::min(s.minimo, v);
        s.maximo = std::max(s.maximo, v);
        s.suma += v;
        ++s.cuenta;
      }
      // The running minute is always readable, so the chart's last minute is never a gap.
      MuestraMinuto& m = s.minutos[rm];
      if (s.cuenta == 0) {
        // The slot may still hold the values of 24 hours ago, so a minute without a good reading
        // must be overwritten.
        m = MuestraMinuto{};
      } else {
        m.minimo = s.minimo;
        m.maximo = s.maximo;
        m.media = static_cast<int16_t>(RedondearPar(static_cast<double>(s.suma) / s.cuenta));
      }
    }
  } catch (...) {
    // Out of memory while following a new table: no trend rather than a wrong one.
    series_.clear();
    ++version_;
  }
}

std::vector<int> HistoriaPuntos::Ciclos(int64_t desde) const {
  std::vector<int> ranuras;
  for (int k = 0; k < kCiclos; ++k) {
    const int r = (siguiente_ + k) % kCiclos;  // oldest first
    // Slots dropped after the clock went back are skipped, so the seconds in the result never go
    // down.
    if (selloCiclo_[r] != kNunca && selloCiclo_[r] >= desde) ranuras.push_back(r);
  }
  return ranuras;
}

bool HistoriaPuntos::MinutoGuardado(int64_t minuto) const {
  // Minutes 1440 apart share a slot, so the stamp must match exactly.
  return selloMinuto_[Ranura(minuto, kMinutos)] == minuto;
}

bool HistoriaPuntos::MinutoContinuo(int64_t minuto) const {
  return MinutoGuardado(minuto) && continuoMinuto_[Ranura(minuto, kMinutos)];
}

MuestraMinuto HistoriaPuntos::MinutoEn(int i, int64_t minuto) const {
  return MinutoGuardado(minuto) ? series_[i]->minutos[Ranura(minuto, kMinutos)] : MuestraMinuto{};
}

size_t HistoriaPuntos::BytesReservados() const {
  return series_.size() * sizeof(Serie) + sizeof(*this);
}

}  // namespace zunel
