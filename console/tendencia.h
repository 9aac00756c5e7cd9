#pragma once
// The logic of the window "Tendencia": the list of points to choose from, the chosen points over
// the chosen span as the chart shows them, and their export to CSV.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "acquisition/historia_puntos.h"
#include "platform/reloj.h"

namespace zunel {

struct Lapso {
  const char* texto;
  int segundos;
};
inline constexpr std::array<Lapso, 4> kLapsos = {
    {{"15 min", 15 * 60}, {"1 h", 3600}, {"8 h", 8 * 3600}, {"24 h", 24 * 3600}}};

struct ControlesTendencia {
  std::string txtFiltro;
  int cboLapso = 0;  // index into kLapsos
  std::vector<ClavePunto> elegidos;
  std::string lblEstado;
};

struct LineaListaTendencia {
  ClavePunto clave;
  std::string texto;
  bool elegido = false;
};

struct CurvaTendencia {
  std::string nombre;
  int16_t actual = kSinLectura;
  std::vector<int16_t> valor;   // the value, or the minute's mean; kSinLectura is a gap
  std::vector<int16_t> minimo;  // at minute resolution only
  std::vector<int16_t> maximo;
};

// The chosen points over the chosen span: one sample a cycle (15 min) or a minute (longer).
struct VistaTendencia {
  int64_t desde = 0, hasta = 0;  // local seconds shown
  bool porMinuto = false;
  std::vector<int64_t> segundos;  // of each sample
  std::vector<bool> corte;        // no line joins this sample to the one before
  std::vector<CurvaTendencia> curvas;
};

// "CAMARA 3 PULPA (12 Analogo)": the module name with what tells its points apart.
std::string EtiquetaPunto(const std::string& nombre, ClavePunto clave);
// Whether the label matches the operator's filter: letter case aside, and a number in the
// filter matches a whole number ("CAMARA 3" is not "CAMARA 30").
bool CoincideFiltro(std::string_view etiqueta, std::string_view filtro);
// Tenths as degrees with "." and one decimal, whatever the locale; a gap is "".
std::string TextoGrados(int16_t decimas);
// "2026-12-18 09:05:03".
std::string TextoSegundoLocal(int64_t segundo);

class Tendencia {
 public:
  static constexpr int kMaximoElegidos = 12;
  static constexpr const char* kEstado =
      "La tendencia se guarda solo en memoria y se pierde al reiniciar el programa; el "
      "historial largo esta en la aplicacion web.";

  Tendencia(HistoriaPuntos& historia, const TablaPuntos& tabla, Reloj& reloj,
            ControlesTendencia& controles);

  // Brings the history up to the table (a save or a reload may have changed it while no cycle
  // ran) and drops chosen points that are gone.
  void Actualizar();
  // Grows whenever the list of points may have changed.
  uint64_t VersionPuntos() const { return historia_.Version(); }
  std::vector<LineaListaTendencia> Lista() const;
  // False when the point is not there, or too many are chosen already.
  bool Elegir(ClavePunto clave, bool elegido);
  VistaTendencia Vista() const;
  std::string Csv(const VistaTendencia& vista) const;
  // Writes Csv(Vista()) to the file; the error text, or nullopt.
  std::optional<std::string> ExportarCsv(const std::filesystem::path& archivo);

 private:
  int Indice(ClavePunto clave) const;

  HistoriaPuntos& historia_;
  const TablaPuntos& tabla_;
  Reloj& reloj_;
  ControlesTendencia& c_;
};

}  // namespace zunel
