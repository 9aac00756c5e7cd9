// The module view, AutoScan and manual creation: they fill the sensor grid only.
#include <map>
#include <set>
#include <string>

#include "console/consola_pravik.h"
#include "console/tipos_grilla.h"
#include "platform/numeros.h"

namespace zunel {

// Fills the sensor grid from the point table or from probes of the modules, with table entry i on
// grid row i + 1. AutoScan and Procede start a scan; SondearAutoScan and SondearProcede then
// handle one probe per call and go on from the reader's callback, carrying their position as
// arguments. Both scans share sondeando_: while it is set no other scan starts and SeguirValores
// does nothing, so each way a scan ends has to clear it.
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

void ConsolaPravik::SeguirValores() {
  if (!c_.Frame5Visible || sondeando_) return;
  auto& g = c_.grilla;
  const auto& tabla = d_.motor.tabla;
  for (int i = 0; i < tabla.NumLecturas && i + 1 < g.Filas(); ++i) {
    const Lectura& p = tabla.Lecturas[i];
    // A row that shows another address or type than entry i is left alone, so a value never lands
    // beside the wrong point.
    if (g.Texto(i + 1, kColumnaDireccion) != std::to_string(p.DirModulo) ||
        g.Texto(i + 1, kColumnaTipo) != TextoTipo(p.DirTipo))
      continue;
    const std::string valor = std::to_string(p.Valor);
    if (g.Texto(i + 1, kColumnaValor) != valor) g.Fijar(i + 1, kColumnaValor, valor);
  }
}

bool ConsolaPravik::HayFilaLibre(int fila) const {
  const auto& g = c_.grilla;
  // No empty row left: nothing more can be listed, so nothing more is probed.
  return fila < g.Filas() && g.Texto(g.Filas() - 1, kColumnaDireccion).empty();
}

void ConsolaPravik::AutoScan() {
  // One scan at a time: a second click while it probes does nothing.
  if (sondeando_) return;
  sondeando_ = true;
  c_.grilla.Vaciar();
  c_.ProgressAutoScanMaximo = 512;
  SondearAutoScan(0, 0, 1);
}

void ConsolaPravik::SondearAutoScan(int pasada, int direccion, int fila) {
  // Pass 0 probes addresses 0 to 255 as type 1, then pass 1 starts again at 0 with type 2; passing
  // 255 there ends the scan.
  if (direccion > 255 && pasada == 0) {
    pasada = 1;
    direccion = 0;
  }
  if (direccion > 255 || d_.motor.estado.Cerrando) {
    c_.ProgressAutoScanValor = 0;
    sondeando_ = false;
    return;
  }
  const int16_t tipo = pasada == 0 ? 1 : 2;
  d_.motor.lector.LeerPunto(direccion, tipo, 1, [this, pasada, direccion, fila, tipo](int32_t v) {
    int siguiente = fila;
    // The row moves on only after an answer that the grid took, so silent addresses leave no gaps.
    if (v > kSinLectura &&
        c_.grilla.InsertarFila(
            fila, TextoFilaGrilla(static_cast<int16_t>(direccion),
                                  tipo == 1 ? "Analogo" : "Digital", static_cast<int16_t>(v))))
      ++siguiente;
    // Counts through both passes: address 10 of the second one gives 266 of 512.
    c_.ProgressAutoScanValor = direccion + 256 * pasada;
    SondearAutoScan(pasada, direccion + 1, siguiente);
  });
}

void ConsolaPravik::Procede() {
  if (sondeando_) return;
  auto& g = c_.grilla;
  // Texts without a number, a range upside down: nothing to create.
  if (!EmpiezaConNumero(c_.txtDesde) || !EmpiezaConNumero(c_.txthasta)) return;
  const double desdeLeido = RedondearPar(NumeroInicial(c_.txtDesde));
  const double hastaLeido = RedondearPar(NumeroInicial(c_.txthasta));
  // Tested while still double, so that the casts to int here and to int16_t in the callback cannot
  // overflow.
  if (hastaLeido < desdeLeido || desdeLeido < -32768 || hastaLeido > 32767) return;
  const int desde = static_cast<int>(desdeLeido), hasta = static_cast<int>(hastaLeido);

  if (c_.chkBorraAnteriores) g.Vaciar();
  std::set<int> analogas;
  int e = 1;
  // Stops at the first row without an address, where the new points will go, and notes the analog
  // addresses passed on the way.
  for (; e < g.Filas() && !g.Texto(e, kColumnaDireccion).empty(); ++e) {
    if (g.Texto(e, kColumnaTipo) == "Analogo")
      analogas.insert(static_cast<int>(RedondearPar(NumeroInicial(g.Texto(e, kColumnaDireccion)))));
  }
  c_.ProgressAutoScanMaximo = hasta - desde;
  sondeando_ = true;
  SondearProcede(desde, desde, hasta, e, std::move(analogas));
}

void ConsolaPravik::SondearProcede(int direccion, int desde, int hasta, int fila,
                                   std::set<int> analogas) {
  auto terminar = [this] {
    c_.ProgressAutoScanValor = 0;
    sondeando_ = false;
  };
  // Addresses already listed as analog are skipped without a probe.
  while (direccion <= hasta && analogas.count(direccion)) {
    c_.ProgressAutoScanValor = direccion - desde;
    ++direccion;
  }
  if (direccion > hasta || d_.motor.estado.Cerrando || !HayFilaLibre(fila)) {
    terminar();
    return;
  }
  // Each address probed gets its row, without the kSinLectura test of SondearAutoScan.
  d_.motor.lector.LeerPunto(
      direccion, 1, 1,
      [this, direccion, desde, hasta, fila, analogas = std::move(analogas),
       terminar](int32_t v) mutable {
        if (!c_.grilla.InsertarFila(fila, TextoFilaGrilla(static_cast<int16_t>(direccion),
                                                          "Analogo", static_cast<int16_t>(v)))) {
          terminar();
          return;
        }
        c_.ProgressAutoScanValor = direccion - desde;
        // The set is handed from callback to callback by move, which is why the lambda is mutable.
        SondearProcede(direccion + 1, desde, hasta, fila + 1, std::move(analogas));
      });
}

}  // namespace zunel
