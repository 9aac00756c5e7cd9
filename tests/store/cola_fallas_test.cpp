// The write-back queue where only a stand-in database can take it: a fault thrown at a chosen
// step, and SQL Server's statements, over a real SQLite file and the real master on ptys.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/db/base_datos_qt.h"
#include "store/almacen_datos.h"
#include "tests/support/planta_en_linea.h"

namespace zunel {
namespace {

using Valores = std::vector<std::optional<std::string>>;

// Passes everything to the real file, except that it throws once at the first statement that
// starts with `fallarEn`, and, as `servidor`, says it is SQL Server and records the statements
// with values instead of running them.
class BaseIntermedia : public BaseDatos {
 public:
  // Only the reference is kept, so the real connection must outlive this object.
  explicit BaseIntermedia(BaseDatos& real) : real_(real) {}

  bool Abrir(const ParametrosConexion& p, std::chrono::seconds espera) override {
    return real_.Abrir(p, espera);
  }
  void Cerrar() override { real_.Cerrar(); }
  bool EstaAbierta() const override { return real_.EstaAbierta(); }
  // With `servidor` set the queue builds SQL Server statements, while its queries still read the
  // SQLite file below.
  MotorBase Motor() const override { return servidor ? MotorBase::SqlServer : real_.Motor(); }
  std::filesystem::path RutaArchivo() const override { return real_.RutaArchivo(); }
  bool Ejecutar(const std::string& sql) override {
    // The check comes before the real call, so a statement that throws has not touched the file.
    Paso(sql);
    return real_.Ejecutar(sql);
  }
  bool EjecutarConValores(const std::string& sql, const Valores& valores) override {
    Paso(sql);
    // As a server nothing is deleted: the statement and its values are kept for comparison, true
    // is returned as if it had run, and the rows stay in the file.
    if (!servidor) return real_.EjecutarConValores(sql, valores);
    enviadas.emplace_back(sql, valores);
    return true;
  }
  std::unique_ptr<ResultadoConsulta> Consultar(const std::string& sql) override {
    Paso(sql);
    return real_.Consultar(sql);
  }
  bool IniciarTransaccion() override { return real_.IniciarTransaccion(); }
  bool Confirmar() override { return real_.Confirmar(); }
  void Deshacer() override { real_.Deshacer(); }
  std::string UltimoError() const override { return real_.UltimoError(); }

  // Prefix of the statement to fail, case-sensitive; empty means no fault.
  std::string fallarEn;
  bool servidor = false;
  std::vector<std::pair<std::string, Valores>> enviadas;

 private:
  void Paso(const std::string& sql) {
    if (fallarEn.empty() || sql.rfind(fallarEn, 0) != 0) return;
    // Cleared before the throw, so the fault happens once and the next pass goes through without
    // any reset.
    fallarEn.clear();
    throw std::runtime_error("disco lleno");
  }
  BaseDatos& real_;
};

class ColaFallas : public prueba::PlantaEnLinea {
 protected:
  void SetUp() override {
    PlantaEnLinea::SetUp();
    motor.puertos.Estado.AvisarCadaDesconexion = false;
    almacen.controles.txtProvider = "SQLite";
    almacen.controles.Textdbbase = "nodera.db";
    almacen.conexionBase.ConectarBaseDatos();
    ASSERT_EQ(almacen.estado.EstadoConexion, 1);
    planta.AgregarControlador(0, 5, 50, 20);
    motor.controles.TextDebug.clear();
  }
  // Goes straight to the real connection, so arranging rows can neither set off the fault nor be
  // recorded.
  void Sql(const std::string& sql) {
    ASSERT_TRUE(conexion.Ejecutar(sql)) << conexion.UltimoError();
  }
  // A pass goes on in the event loop after the call returns. Its end is seen only in the flag, so
  // a fault that left the flag set would fail here.
  void Procesar() {
    almacen.cola.ProcesarEscrituras();
    ASSERT_TRUE(prueba::CorrerHasta([&] { return !motor.estado.EscrituraEnCurso; }));
  }
  size_t Contar() {
    auto r = conexion.Consultar("select count(*) AS n from zunelescrituras");
    return r ? std::stoul(r->Texto("n").value_or("0")) : 0;
  }

  // The order of these members matters: `intermedia` refers to `conexion`, and the store is built
  // on both `intermedia` and `access`, so it is declared last and destroyed first.
  BaseDatosQt conexion, access;
  BaseIntermedia intermedia{conexion};
  ListaSaf saf;
  AlmacenDatos almacen{intermedia, access, motor, saf, ui, reloj, carpeta.Ruta(), nullptr};
};

TEST_F(ColaFallas, AFaultAnywhereEndsThePassAndTheNextPassWrites) {
  struct Caso {
    const char* paso;
    // The register after the failed pass: still 999 if the fault came before the write, 40 if the
    // write had already reached the controller.
    int16_t trasLaPrimera;
  } casos[] = {{"SELECT count", 999},
               {"SELECT rowid", 999},
               {"DELETE", 40}};  // thrown at the write's end, on the event loop
  for (const auto& c : casos) {
    SCOPED_TRACE(c.paso);
    planta.FijarRegistro(0, 5, 876, 999);
    motor.controles.TextDebug.clear();
    Sql("insert into zunelescrituras values (5, 876, '40')");
    intermedia.fallarEn = c.paso;
    Procesar();
    EXPECT_EQ(planta.Registro(0, 5, 876), c.trasLaPrimera);
    EXPECT_NE(motor.controles.TextDebug.find(
                  ") Falla inesperada en la cola de escritura: disco lleno\r\n"),
              std::string::npos)
        << motor.controles.TextDebug;
    // In the DELETE case the value is already in the controller but its row is still queued, so
    // the next pass writes it again.
    EXPECT_EQ(Contar(), 1u);  // nothing handled is lost

    // Back to 999, so that the 40 below can only come from the second pass.
    planta.FijarRegistro(0, 5, 876, 999);
    Procesar();
    EXPECT_EQ(planta.Registro(0, 5, 876), 40);
    EXPECT_EQ(Contar(), 0u);
  }
}

TEST_F(ColaFallas, SqlServerRemovesOneRowOfTheSameValuesEach) {
  Sql("insert into zunelescrituras values (5, 876, '40')");
  Sql("insert into zunelescrituras values (5, 876, '40')");
  Sql("insert into zunelescrituras values (5, 877, NULL)");
  Sql("insert into zunelescrituras values (NULL, 878, 'a''b' || char(0))");
  // Set after SetUp has connected, so the connection itself was made as SQLite.
  intermedia.servidor = true;
  Procesar();
  const std::string todas =
      "DELETE TOP (1) FROM zunelescrituras WHERE escrituradirmodulo = ? AND escrituradirmemoria = "
      "? AND escrituravalor = ?";
  using std::string_literals::operator""s;
  // The order is by module and then register, with the NULL module first as SQLite sorts it. A
  // NULL becomes IS NULL in the text and takes no place in the values, so those rows carry two
  // values instead of three. The two equal rows give the same statement twice, each removing one
  // row. The s suffix keeps the NUL byte, making four characters of a'b and the NUL.
  EXPECT_EQ(intermedia.enviadas,
            (std::vector<std::pair<std::string, Valores>>{
                {"DELETE TOP (1) FROM zunelescrituras WHERE escrituradirmodulo IS NULL AND "
                 "escrituradirmemoria = ? AND escrituravalor = ?",
                 {"878", "a'b\0"s}},
                {todas, {"5", "876", "40"}},
                {todas, {"5", "876", "40"}},
                {"DELETE TOP (1) FROM zunelescrituras WHERE escrituradirmodulo = ? AND "
                 "escrituradirmemoria = ? AND escrituravalor IS NULL",
                 {"5", "877"}}}));
  EXPECT_EQ(planta.Registro(0, 5, 876), 40);
}

}  // namespace
}  // namespace zunel
