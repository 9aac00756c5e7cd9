// The module view, AutoScan and manual creation: they fill the sensor grid only.
#include <map>
#include <set>
#include <string>

#include "console/consola_pravik.h"
#include "console/tipos_grilla.h"
#include "platform/numeros.h"

namespace zunel {

void ConsolaPravik::VistaModulo() {
  auto& g = c_.grilla;
  const auto& tabla = d_.motor.tabla;
  g.Vaciar();
  // The grid has 499 point rows; a longer table fills them and stops.
  for (int i = 0; i < tabla.NumLecturas && i + 1 < g.Filas(); ++i) {
    const Lectura& p = tabla.Lecturas[i];
    g.Fijar(i + 1, kColumnaDireccion, std::to_string(p.DirModulo));
    g.Fijar(i + 1, kColumnaTipo, TextoTipo(p.DirTipo));
    g.Fijar(i + 1, kColumnaValor, std::to_string(p.Valor));
  }
}

bool ConsolaPravik::ProbarFila(int direccion, int16_t tipo, const char* texto, int& fila) {
  auto& g = c_.grilla;
  // No empty row left: nothing more can be listed, so nothing more is probed.
  if (fila >= g.Filas() || !g.Texto(g.Filas() - 1, kColumnaDireccion).empty()) return false;
  int32_t v = d_.motor.lector.LeerPunto(direccion, tipo, 1);
  if (!g.InsertarFila(
          fila, TextoFilaGrilla(static_cast<int16_t>(direccion), texto, static_cast<int16_t>(v))))
    return false;
  ++fila;
  return true;
}

void ConsolaPravik::AutoScan() {
  c_.grilla.Vaciar();
  c_.ProgressAutoScanMaximo = 512;
  int fila = 1;
  for (int pasada = 0; pasada < 2; ++pasada) {
    const int16_t tipo = pasada == 0 ? 1 : 2;
    const char* texto = pasada == 0 ? "Analogo" : "Digital";
    for (int a = 0; a <= 255 && !d_.motor.estado.Cerrando; ++a) {
      int32_t v = d_.motor.lector.LeerPunto(a, tipo, 1);
      if (v > kSinLectura &&
          c_.grilla.InsertarFila(
              fila, TextoFilaGrilla(static_cast<int16_t>(a), texto, static_cast<int16_t>(v))))
        ++fila;
      c_.ProgressAutoScanValor = a + 256 * pasada;
      d_.ui.ProcesarEventos();
    }
  }
  c_.ProgressAutoScanValor = 0;
}

void ConsolaPravik::Procede() {
  auto& g = c_.grilla;
  // Texts without a number, a range upside down: nothing to create.
  if (!EmpiezaConNumero(c_.txtDesde) || !EmpiezaConNumero(c_.txthasta)) return;
  const double desdeLeido = RedondearPar(NumeroInicial(c_.txtDesde));
  const double hastaLeido = RedondearPar(NumeroInicial(c_.txthasta));
  if (hastaLeido < desdeLeido || desdeLeido < -32768 || hastaLeido > 32767) return;
  const int desde = static_cast<int>(desdeLeido), hasta = static_cast<int>(hastaLeido);

  if (c_.chkBorraAnteriores) g.Vaciar();
  std::set<int> analogas;
  int e = 1;
  for (; e < g.Filas() && !g.Texto(e, kColumnaDireccion).empty(); ++e) {
    if (g.Texto(e, kColumnaTipo) == "Analogo")
      analogas.insert(static_cast<int>(RedondearPar(NumeroInicial(g.Texto(e, kColumnaDireccion)))));
  }
  c_.ProgressAutoScanMaximo = hasta - desde;
  int fila = e;
  for (int a = desde; a <= hasta && !d_.motor.estado.Cerrando; ++a) {
    if (!analogas.count(a) && !ProbarFila(a, 1, "Analogo", fila)) break;
    c_.ProgressAutoScanValor = a - desde;
    d_.ui.ProcesarEventos();
  }
  c_.ProgressAutoScanValor = 0;
}

}  // namespace zunel
