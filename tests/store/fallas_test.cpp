// An exception anywhere in a tick's database work or export file: the tick's flags are cleared,
// no transaction stays open, and the next tick cycles and stores again.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "platform/db/base_datos_qt.h"
#include "store/almacen_datos.h"
#include "tests/support/carpeta_temporal.h"
#include "tests/support/contar.h"
#include "tests/support/fakes.h"
#include "tests/support/linea_falsa.h"
#include "tests/support/reloj_falso.h"

namespace zunel {
namespace {

// A real SQLite connection whose n-th call throws, as a driver that runs out of memory would.
class BaseQueLanza final : public BaseDatos {
 public:
  bool Abrir(const ParametrosConexion& p, std::chrono::seconds espera) override {
    Paso();
    return real.Abrir(p, espera);
  }
  void Cerrar() override { real.Cerrar(); }
  bool EstaAbierta() const override { return real.EstaAbierta(); }
  MotorBase Motor() const override { return real.Motor(); }
  std::filesystem::path RutaArchivo() const override { return real.RutaArchivo(); }
  bool Ejecutar(const std::string& sql) override {
    Paso();
    return real.Ejecutar(sql);
  }
  bool EjecutarConValores(const std::string& sql,
                          const std::vector<std::optional<std::string>>& valores) override {
    Paso();
    return real.EjecutarConValores(sql, valores);
  }
  std::unique_ptr<ResultadoConsulta> Consultar(const std::string& sql) override {
    Paso();
    return real.Consultar(sql);
  }
  bool IniciarTransaccion() override {
    Paso();
    return real.IniciarTransaccion();
  }
  bool Confirmar() override {
    Paso();
    return real.Confirmar();
  }
  void Deshacer() override { real.Deshacer(); }
  std::string UltimoError() const override { return real.UltimoError(); }

  int llamadas = 0;
  int lanzarEn = -1;

 private:
  void Paso() {
    if (llamadas++ == lanzarEn) throw std::runtime_error("disco lleno");
  }
  BaseDatosQt real;
};

class SafQueLanza final : public ArchivoSaf {
 public:
  using ArchivoSaf::ArchivoSaf;
  bool GenerarArchivoSaf() override {
    if (lanzar) throw std::bad_alloc();
    return ArchivoSaf::GenerarArchivoSaf();
  }
  bool lanzar = false;
};

// The tick's steps on the store, with the export file that may throw.
struct PasosPrueba final : PasosCiclo {
  Persistencia* persistencia = nullptr;
  AlmacenDatos* almacen = nullptr;
  void GuardarLecturas() override { persistencia->GuardarLecturas(); }
  void ColaEscritura() override { almacen->cola.ProcesarEscrituras(); }
  void MantenimientoBase() override { almacen->tamano.RevisarTamanoBase(); }
};

struct Planta {
  Planta() {
    ParametrosConexion p;
    p.proveedor = "SQLite";
    p.base = "nodera.db";
    p.carpeta = carpeta.Ruta();
    EXPECT_TRUE(otra.Abrir(p, std::chrono::seconds(5))) << otra.UltimoError();
    for (const char* sql :
         {"insert into ZUNELLECTURAS values (1,1,0,0)",
          "insert into ZUNELLECTURAS values (2,1,0,0)",
          "insert into zq_sensorxcamara (LecturaDirModulo, LecturaDirTipo, Nombre_modulo) "
          "values (1,1,'S1')",
          "insert into zq_sensorxcamara (LecturaDirModulo, LecturaDirTipo, Nombre_modulo) "
          "values (2,1,'S2')",
          "insert into zunelescrituras values (1,876,'5')"})
      EXPECT_TRUE(otra.Ejecutar(sql)) << sql;
    pasos.persistencia = &persistencia;
    pasos.almacen = &almacen;
    motor.estado.ValorFalsoDesde = 1;  // every point simulated: no line needed
    almacen.controles.txtProvider = "SQLite";
    almacen.controles.Textdbbase = "nodera.db";
    almacen.controles.CheckSAF = true;
    saf.SafUltimo = 0;
    saf.SafPunto[0] = 1;
    almacen.estado.ReiniciarLineasSaf();
    almacen.conexionBase.ConectarBaseDatos();
    EXPECT_EQ(almacen.estado.EstadoConexion, 1);
  }

  std::string Segundo() {
    auto r = otra.Consultar("select UltimaFechaSeg from ZUNELULTIMAFECHA");
    return r && !r->Fin() ? r->Texto("UltimaFechaSeg").value_or("") : "";
  }
  bool SinBloqueo() { return otra.IniciarTransaccion() && otra.Confirmar(); }

  prueba::CarpetaTemporal carpeta;
  prueba::LineaFalsa l0, l1;
  prueba::InterfazFalsa ui;
  // Fake time: the cadence after each post passes at once.
  prueba::RelojFalso reloj;
  prueba::ProcesosFalsos procesos;
  PasosPrueba pasos;
  MotorAdquisicion motor{{&l0, &l1}, ui, reloj, procesos, pasos, carpeta.Ruta()};
  BaseQueLanza conexion;
  BaseDatosQt access, otra;
  ListaSaf saf;
  AlmacenDatos almacen{conexion, access, motor, saf, ui, reloj, carpeta.Ruta(), nullptr};
  SafQueLanza archivoSaf{almacen.contexto};
  Persistencia persistencia{almacen.contexto, almacen.conexionBase, archivoSaf, nullptr};
};

// A tick run on the event loop to its end: its cycle, post and queue pass.
void Tick(Planta& planta) {
  auto& estado = planta.motor.estado;
  planta.motor.ciclo.TickTimer1();
  EXPECT_TRUE(planta.reloj.CorrerHasta([&] {
    return !estado.CicloEnCurso && !estado.EscrituraEnCurso;
  })) << "the tick's flags stay set";
}

// After a tick that threw, the next one reads, stores and stamps as if nothing had happened.
void ElSiguienteTickGuarda(Planta& planta) {
  EXPECT_TRUE(planta.SinBloqueo()) << "the database was left write-locked";
  planta.conexion.lanzarEn = -1;
  planta.archivoSaf.lanzar = false;
  planta.reloj.hora.segundo = 42;
  // The next tick's cycle waits for the cadence after the post.
  planta.reloj.ahora = std::max(planta.reloj.ahora, planta.motor.ciclo.ProximoCiclo());
  Tick(planta);
  EXPECT_EQ(planta.Segundo(), "42");
  EXPECT_EQ(planta.motor.tabla.NumLecturas, 2);
  EXPECT_NE(planta.motor.tabla.Lecturas[0].Valor, kSinLectura);
  EXPECT_TRUE(planta.SinBloqueo());
}

TEST(FallaInesperada, AtEveryDatabaseStepOfATick) {
  int llamadasPorTick = 0;
  {
    Planta limpia;
    const int antes = limpia.conexion.llamadas;
    Tick(limpia);
    llamadasPorTick = limpia.conexion.llamadas - antes;
    ASSERT_EQ(limpia.Segundo(), "3");
  }
  ASSERT_GT(llamadasPorTick, 4);
  for (int paso = 0; paso < llamadasPorTick; ++paso) {
    SCOPED_TRACE("throwing at call " + std::to_string(paso));
    Planta planta;
    planta.conexion.lanzarEn = planta.conexion.llamadas + paso;
    Tick(planta);
    EXPECT_EQ(prueba::Contar(planta.motor.controles.TextDebug, "disco lleno"), 1);
    ElSiguienteTickGuarda(planta);
  }
}

TEST(FallaInesperada, InTheExportFile) {
  Planta planta;
  planta.archivoSaf.lanzar = true;
  Tick(planta);
  EXPECT_EQ(prueba::Contar(planta.motor.controles.TextDebug, "Falla al guardar lecturas: "), 1);
  // The pass took the fault path: it reconnected.
  EXPECT_EQ(planta.almacen.estado.EstadoConexion, 1);
  ElSiguienteTickGuarda(planta);
}

}  // namespace
}  // namespace zunel
