// GuardarLecturas over 1201 points on the embedded database: one transaction a pass against
// the same statements in autocommit, and a whole pass with the export file. The last line is
// "pass_ms <median milliseconds of a whole pass>".
#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/sin_ventana.h"
#include "platform/db/base_datos_qt.h"
#include "platform/qt/reloj_qt.h"
#include "store/almacen_datos.h"

namespace {

using namespace zunel;

// Fills the engine's table and the SAF list by hand, opening no line, and times GuardarLecturas in
// three runs through the same closure. The runs share one database and one table and differ only
// in two switches, so UnaTransaccionPorPasada has to be back on before the last run, which also
// turns CheckSAF on. The exit code is 1 when ReiniciarLecturas returns true and 2 when the
// connection state is not 1 at the end.
double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  const std::filesystem::path carpeta = dir.path().toStdString();
  LineaAusente l0, l1;
  bench::SinVentana ui;
  RelojQt reloj;
  bench::SinProcesos procesos;
  PasosCiclo pasos;
  MotorAdquisicion motor({&l0, &l1}, ui, reloj, procesos, pasos, carpeta);
  BaseDatosQt conexion, access;
  ListaSaf saf;
  AlmacenDatos almacen(conexion, access, motor, saf, ui, reloj, carpeta, nullptr);
  almacen.controles.txtProvider = "SQLite";
  almacen.controles.Textdbbase = "nodera.db";
  almacen.conexionBase.ConectarBaseDatos();

  auto& tabla = motor.tabla;
  tabla.NumLecturas = TablaPuntos::kCapacidad;
  // The first two fields form a pair that no other point has: i = 499 gives (500, 1), i = 500
  // gives (1, 2) and i = 1200 gives (201, 3).
  for (int i = 0; i < tabla.NumLecturas; ++i)
    tabla.Lecturas[i] =
        Lectura{static_cast<int16_t>(i % 500 + 1), static_cast<int16_t>(i / 500 + 1), 0, 0, ""};
  motor.estado.ValorFalsoDesde = 9999;
  if (almacen.persistencia.ReiniciarLecturas()) return 1;
  for (int j = 0; j < ListaSaf::kCapacidad; ++j) saf.SafPunto[j] = static_cast<int16_t>(j * 11);
  // An index, not a count: the last entry filled above.
  saf.SafUltimo = ListaSaf::kCapacidad - 1;
  almacen.estado.ReiniciarLineasSaf();

  auto medir = [&](int pasadas) {
    std::vector<double> ms;
    for (int p = 0; p < pasadas; ++p) {
      // Each pass gives every point a value other than its last one, within 100 to 149: point 0
      // gets 100, then 101. The refill stays outside the timed stretch.
      for (int i = 0; i < tabla.NumLecturas; ++i)
        tabla.Lecturas[i].Valor = static_cast<int16_t>(100 + (p + i) % 50);
      auto t0 = std::chrono::steady_clock::now();
      almacen.persistencia.GuardarLecturas();
      ms.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return Mediana(ms);
  };

  const double transaccion = medir(31);
  almacen.persistencia.UnaTransaccionPorPasada = false;
  const double autocommit = medir(5);
  almacen.persistencia.UnaTransaccionPorPasada = true;
  almacen.controles.CheckSAF = true;
  const double completa = medir(31);

  std::printf("points                    %d\n", static_cast<int>(tabla.NumLecturas));
  std::printf("one transaction a pass    %.2f ms (median)\n", transaccion);
  std::printf("autocommit                %.2f ms (median)\n", autocommit);
  std::printf("autocommit / transaction  %.1f\n", autocommit / transaccion);
  std::printf("whole pass with saf.dat   %.2f ms (median)\n", completa);
  std::printf("pass_ms %.2f\n", completa);
  return almacen.estado.EstadoConexion == 1 ? 0 : 2;
}
