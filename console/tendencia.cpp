/*
 * Turns the point history into what the trend window lists, draws and exports. The choices are
 * kept in c_ by key, not by index, and are looked up again on each use. Actualizar brings history
 * and choices into step and should run before Lista and Vista; Elegir changes the choices. Vista
 * gathers the samples into parallel vectors, which Csv then writes out row by row.
 */
#include "console/tendencia.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "console/tipos_grilla.h"

namespace zunel {
namespace {

char Minuscula(char c) {
  // tolower is undefined for negative values other than EOF, and a plain char above 127 may be
  // negative.
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool EsDigito(char c) {
  return c >= '0' && c <= '9';
}

// A CSV field, quoted when it holds a separator, a quote or a line break.
std::string CampoCsv(const std::string& texto) {
  if (texto.find_first_of(",\"\r\n") == std::string::npos) return texto;
  std::string campo = "\"";
  for (char c : texto) {
    // A quote inside the field is doubled: Sala "A" becomes "Sala ""A""".
    if (c == '"') campo += '"';
    campo += c;
  }
  return campo + "\"";
}

}  // namespace

std::string EtiquetaPunto(const std::string& nombre, ClavePunto clave) {
  std::string detalle = std::to_string(clave.DirModulo) + " " + TextoTipo(clave.DirTipo);
  // A point without a name reads "Modulo 12 Analogo".
  return nombre.empty() ? "Modulo " + detalle : nombre + " (" + detalle + ")";
}

bool CoincideFiltro(std::string_view etiqueta, std::string_view filtro) {
  while (!filtro.empty() && filtro.front() == ' ') filtro.remove_prefix(1);
  while (!filtro.empty() && filtro.back() == ' ') filtro.remove_suffix(1);
  if (filtro.empty()) return true;
  // Adding to i, rather than subtracting the sizes, avoids unsigned wrap-around when the filter is
  // longer than the label.
  for (size_t i = 0; i + filtro.size() <= etiqueta.size(); ++i) {
    bool igual = true;
    for (size_t k = 0; k < filtro.size() && igual; ++k)
      igual = Minuscula(etiqueta[i + k]) == Minuscula(filtro[k]);
    if (!igual) continue;
    const size_t fin = i + filtro.size();
    // A number matches only whole: "3" is not the start or the end of "30" or "13".
    if (EsDigito(filtro.back()) && fin < etiqueta.size() && EsDigito(etiqueta[fin])) continue;
    // A rejected position does not end the search: filter "3" fails at the "30" of "CAMARA 30 (3
    // Analogo)" and then matches the 3 after the parenthesis.
    if (EsDigito(filtro.front()) && i > 0 && EsDigito(etiqueta[i - 1])) continue;
    return true;
  }
  return false;
}

std::string TextoGrados(int16_t decimas) {
  if (decimas == kSinLectura) return "";
  const int v = decimas;
  const int absoluto = std::abs(v);
  // The sign is written apart because -5 / 10 is 0 and would lose it: -5 gives "-0.5", and 235
  // gives "23.5".
  return (v < 0 ? "-" : "") + std::to_string(absoluto / 10) + "." + std::to_string(absoluto % 10);
}

std::string TextoSegundoLocal(int64_t segundo) {
  const FechaHora f = HoraLocalDe(segundo);
  char texto[24];
  std::snprintf(texto, sizeof texto, "%04d-%02d-%02d %02d:%02d:%02d", f.anio, f.mes, f.dia, f.hora,
                f.minuto, f.segundo);
  return texto;
}

Tendencia::Tendencia(HistoriaPuntos& historia, const TablaPuntos& tabla, Reloj& reloj,
                     ControlesTendencia& controles)
    : historia_(historia), tabla_(tabla), reloj_(reloj), c_(controles) {
  c_.lblEstado = kEstado;
}

int Tendencia::Indice(ClavePunto clave) const {
  // Returns the position in the history, or -1 for a key it does not hold.
  for (int i = 0; i < historia_.NumPuntos(); ++i)
    if (historia_.Clave(i) == clave) return i;
  return -1;
}

void Tendencia::Actualizar() {
  // Must precede the erase, or a point just removed from the table would stay chosen until the
  // next call.
  historia_.Seguir(tabla_);
  std::erase_if(c_.elegidos, [this](ClavePunto clave) { return Indice(clave) < 0; });
}

std::vector<LineaListaTendencia> Tendencia::Lista() const {
  std::vector<LineaListaTendencia> lista;
  for (int i = 0; i < historia_.NumPuntos(); ++i) {
    const ClavePunto clave = historia_.Clave(i);
    std::string texto = EtiquetaPunto(historia_.Nombre(i), clave);
    // The filter hides a point from the list but leaves it chosen and on the chart.
    if (!CoincideFiltro(texto, c_.txtFiltro)) continue;
    const bool elegido =
        std::find(c_.elegidos.begin(), c_.elegidos.end(), clave) != c_.elegidos.end();
    lista.push_back({clave, std::move(texto), elegido});
  }
  return lista;
}

bool Tendencia::Elegir(ClavePunto clave, bool elegido) {
  auto& e = c_.elegidos;
  const auto donde = std::find(e.begin(), e.end(), clave);
  if (!elegido) {
    // Removing a point that was not chosen also succeeds.
    if (donde != e.end()) e.erase(donde);
    return true;
  }
  // Tested before the limit, so confirming a point already chosen works even with 12 chosen.
  if (donde != e.end()) return true;
  if (Indice(clave) < 0) return false;
  // The twelfth point enters while the size is 11; the thirteenth finds 12 and is refused.
  if (static_cast<int>(e.size()) >= kMaximoElegidos) {
    c_.lblEstado = "A lo sumo " + std::to_string(kMaximoElegidos) + " puntos a la vez. " + kEstado;
    return false;
  }
  e.push_back(clave);
  // Clears an earlier message about the limit.
  c_.lblEstado = kEstado;
  return true;
}

VistaTendencia Tendencia::Vista() const {
  VistaTendencia v;
  // An index out of range falls to the nearest span: -1 gives "15 min" and 7 gives "24 h".
  const Lapso& lapso = kLapsos[std::clamp<int>(c_.cboLapso, 0, kLapsos.size() - 1)];
  v.hasta = SegundosLocales(reloj_.HoraLocal());
  v.desde = v.hasta - lapso.segundos;
  v.porMinuto = lapso.segundos > HistoriaPuntos::kCiclos;

  // Curves follow the order of choosing. A key missing from the history is skipped, since
  // ExportarCsv can get here without Actualizar.
  std::vector<int> indices;
  for (ClavePunto clave : c_.elegidos)
    if (int i = Indice(clave); i >= 0) indices.push_back(i);

  std::vector<int> ciclos;
  std::vector<int64_t> minutos;
  if (v.porMinuto) {
    const int64_t ultimo = v.hasta / 60;
    // The span ends with the current minute. For "1 h" and hasta 36150, ultimo is 602 and m runs
    // from 543 to 602, which is 60 minutes.
    for (int64_t m = ultimo - lapso.segundos / 60 + 1; m <= ultimo; ++m) {
      if (!historia_.MinutoGuardado(m)) continue;
      minutos.push_back(m);
      v.segundos.push_back(m * 60);
      // The first sample has nothing before it to join. Minutes not stored get no sample, so
      // MinutoContinuo decides whether the line breaks here.
      v.corte.push_back(minutos.size() == 1 || !historia_.MinutoContinuo(m));
    }
  } else {
    for (int r : historia_.Ciclos(v.desde)) {
      // A cycle can be stamped later than now after the clock is set back.
      if (historia_.SegundoCiclo(r) > v.hasta) continue;
      ciclos.push_back(r);
      v.segundos.push_back(historia_.SegundoCiclo(r));
      v.corte.push_back(ciclos.size() == 1 || !historia_.CicloContinuo(r));
    }
  }

  // Just one of ciclos and minutos was filled, so valor ends up with one entry for each of
  // v.segundos. Csv indexes by that rule.
  for (int i : indices) {
    CurvaTendencia curva;
    curva.nombre = EtiquetaPunto(historia_.Nombre(i), historia_.Clave(i));
    curva.actual = historia_.Actual(i);
    for (int r : ciclos) curva.valor.push_back(historia_.ValorCiclo(i, r));
    for (int64_t m : minutos) {
      const MuestraMinuto muestra = historia_.MinutoEn(i, m);
      curva.valor.push_back(muestra.media);
      curva.minimo.push_back(muestra.minimo);
      curva.maximo.push_back(muestra.maximo);
    }
    v.curvas.push_back(std::move(curva));
  }
  return v;
}

std::string Tendencia::Csv(const VistaTendencia& vista) const {
  std::string texto = "Fecha";
  for (const CurvaTendencia& c : vista.curvas) texto += "," + CampoCsv(c.nombre);
  texto += "\r\n";
  for (size_t k = 0; k < vista.segundos.size(); ++k) {
    texto += TextoSegundoLocal(vista.segundos[k]);
    // A gap leaves an empty field, which keeps the later columns in place. At minute resolution
    // this is the mean; the minimum and maximum are not exported.
    for (const CurvaTendencia& c : vista.curvas) texto += "," + TextoGrados(c.valor[k]);
    texto += "\r\n";
  }
  return texto;
}

std::optional<std::string> Tendencia::ExportarCsv(const std::filesystem::path& archivo) {
  const std::string texto = Csv(Vista());
  // Binary mode keeps "\r\n" as written; text mode on Windows would make it "\r\r\n".
  std::ofstream salida(archivo, std::ios::binary | std::ios::trunc);
  if (salida) salida << texto;
  // Closing flushes the buffer, so a full disk may show up only here. The stream is therefore
  // tested after it.
  if (salida) salida.close();
  if (!salida) return "No se pudo escribir " + archivo.string();
  return std::nullopt;
}

}  // namespace zunel
