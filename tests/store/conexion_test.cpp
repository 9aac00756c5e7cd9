// Connecting to the database and loading the point list from it.
#include <gtest/gtest.h>

#include "tests/store/almacen_fixture.h"

namespace zunel {
namespace {

class Conexion : public prueba::Almacen {};

// The server box holds user, password and server separated by semicolons. The first case has
// spaces around the provider, which are trimmed; the second has a fourth part, which is ignored;
// the third has no semicolon, and then server, user, password and even the catalog come out empty
// although a base was given.
TEST(CadenaConexion, BuiltFromTheDatabasePanel) {
  struct Caso {
    const char* servidor;
    const char* base;
    const char* proveedor;
    const char* cadena;
  } casos[] = {
      {"sa;clave;(local)\\SQLExpress", "nodera", " SQLNCLI10 ",
       "Provider='SQLNCLI10';Data Source=(local)\\SQLExpress;Persist Security Info=True;User "
       "ID=sa;Password=clave;"
       "Initial Catalog=nodera"},
      {"u;p;srv;extra", "zunel", "SQLNCLI11",
       "Provider='SQLNCLI11';Data Source=srv;Persist Security Info=True;User "
       "ID=u;Password=p;Initial Catalog=zunel"},
      {"(local)\\SQLExpress", "zunel", "SQLNCLI10",
       "Provider='SQLNCLI10';Data Source=;Persist Security Info=True;User ID=;Password=;Initial "
       "Catalog="},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.servidor);
    ControlesDatos controles;
    controles.Textdbserver = c.servidor;
    controles.Textdbbase = c.base;
    controles.txtProvider = c.proveedor;
    ParametrosConexion p;
    EXPECT_EQ(ConexionBase::ConstruirCadena(controles, p), c.cadena);
  }
  ControlesDatos sqlite;
  sqlite.txtProvider = "sqlite";
  sqlite.Textdbbase = "nodera.db";
  ParametrosConexion p;
  // Only the parameters filled through `p` matter here, so the returned string is dropped.
  ConexionBase::ConstruirCadena(sqlite, p);
  EXPECT_EQ(p.base, "nodera.db");  // the embedded file needs no logon
}

TEST_F(Conexion, AnEmptyJoinStillConnects) {
  Conectar();
  EXPECT_EQ(estado.EstadoConexion, 1);
  EXPECT_EQ(controles.LabelConexion, "Conectado");
  EXPECT_EQ(motor.tabla.NumLecturas, 0);
  EXPECT_EQ(controles.Image2Visible, (std::array<bool, 2>{false, true}));
  EXPECT_EQ(ui.icono, (carpeta / "ok.ico").string());
}

// The points come from a join, so a point with two sensor rows is loaded twice: 3/1 appears two
// times below. Rows are inserted out of order to show that the load sorts them.
TEST_F(Conexion, LoadsPointsWithASensorRowByTypeThenAddress) {
  base.Sensor(5, 1, "CAMARA 2 PULPA");
  base.Sensor(3, 1, "CAMARA 1 PULPA");
  base.Sensor(260, 2, "PUERTA");
  base.Sql(
      "insert into zq_sensorxcamara (LecturaDirModulo, LecturaDirTipo, Nombre_modulo) values "
      "(3,1,'OTRO')");
  base.Sql("insert into ZUNELLECTURAS values (9,1,0,0)");  // no sensor row: not loaded
  // Zeroed first, so the 3 checked at the end, one less than the four points, has to come from the
  // load.
  motor.controles.ProgresoMaximo = 0;
  Conectar();
  ASSERT_EQ(motor.tabla.NumLecturas, 4);
  std::vector<std::string> puntos;
  for (int i = 0; i < 4; ++i) {
    const auto& p = motor.tabla.Lecturas[i];
    puntos.push_back(std::to_string(p.DirModulo) + "/" + std::to_string(p.DirTipo));
  }
  EXPECT_EQ(puntos, (std::vector<std::string>{"3/1", "3/1", "5/1", "260/2"}));
  EXPECT_EQ(motor.tabla.Lecturas[2].NombreModulo, "CAMARA 2 PULPA");
  EXPECT_EQ(motor.controles.ProgresoMaximo, 3);
}

// Each bad row sorts after the good 1/1, by its address in the first case and by its type 9 in the
// others. The good point is therefore already loaded when the fault comes, and the count stays at
// 1. The first module, 40000, is above 32767, the largest signed 16-bit number.
TEST_F(Conexion, BadRowsTakeTheFailurePathKeepingTheRowsBefore) {
  struct Caso {
    const char* nombre;
    const char *modulo, *tipo, *sensor;
  } casos[] = {
      {"module out of range", "40000", "1", "'X'"},
      {"module not a number", "'abc'", "9", "'X'"},
      {"name missing", "7", "9", "NULL"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The cases share one database, so both tables are emptied or the earlier bad row would fail
    // the next case too.
    base.Sql("delete from ZUNELLECTURAS");
    base.Sql("delete from zq_sensorxcamara");
    base.Sensor(1, 1, "BUENO");
    base.Sql(std::string("insert into ZUNELLECTURAS values (") + c.modulo + "," + c.tipo + ",0,0)");
    base.Sql(std::string("insert into zq_sensorxcamara (LecturaDirModulo, LecturaDirTipo, "
                         "Nombre_modulo) values (") +
             c.modulo + "," + c.tipo + "," + c.sensor + ")");
    ui.mensajes.clear();
    Conectar();
    EXPECT_EQ(estado.EstadoConexion, -1);
    EXPECT_EQ(motor.tabla.NumLecturas, 1);
    EXPECT_EQ(controles.LabelConexion, "No conectado");
    ASSERT_EQ(ui.mensajes.size(), 1u);
    // The first 52 characters are the whole warning line with its line break; what follows it is
    // not compared.
    EXPECT_EQ(ui.mensajes[0].second.substr(0, 52),
              "Advertencia :No esta conectado a la base de datos.\r\n");
  }
}

TEST_F(Conexion, MoreThan1201PointsIsAFault) {
  // One transaction spares a commit for each of the 2404 inserts, and it must be confirmed before
  // connecting or the load would not see the rows.
  base.otra.IniciarTransaccion();
  // Addresses run from 1 to 500 within each type, so i = 1201 gives 202/3 and no pair repeats.
  for (int i = 0; i < 1202; ++i) base.Sensor(i % 500 + 1, i / 500 + 1, "S");
  base.otra.Confirmar();
  Conectar();
  EXPECT_EQ(estado.EstadoConexion, -1);
  // The table is left full with the first 1201 points; the one after them is the fault.
  EXPECT_EQ(motor.tabla.NumLecturas, 1201);
}

TEST_F(Conexion, AFailedOpenWarnsUnlessStartUpIsRetrying) {
  // SQLite creates a missing file but not a missing folder, so this open fails.
  controles.Textdbbase = "no-such-dir/nodera.db";
  for (bool inicio : {false, true}) {
    SCOPED_TRACE(inicio);
    ui.mensajes.clear();
    motor.controles.TextDebug.clear();
    // While start-up is retrying the message to the user is held back, but the warning is still
    // counted once and the icons still change.
    estado.ConectandoInicio = inicio;
    Conectar();
    EXPECT_EQ(estado.EstadoConexion, -1);
    EXPECT_EQ(ui.mensajes.size(), inicio ? 0u : 1u);
    EXPECT_EQ(Contar("Advertencia :No esta conectado a la base de datos."), 1);
    EXPECT_EQ(controles.Image2Visible, (std::array<bool, 2>{true, false}));
    EXPECT_EQ(ui.icono, (carpeta / "bad.ico").string());
  }
}

TEST_F(Conexion, TheLiveTableIsRebuiltWithRegisterCodes) {
  // Set before connecting, because the live table is rebuilt as part of the connection.
  estado.GrabarEnAccess = true;
  base.Sensor(1, 1, "A");
  base.Sensor(2, 2, "B");
  base.Sensor(3, 3, "C");
  base.Sensor(4, 0, "D");
  base.Sensor(5, 257, "E");
  Conectar();
  Conectar();  // rebuilt from scratch, not appended
  ASSERT_EQ(estado.EstadoConexion, 1);
  // The live table is in a file of its own, access.db, which the fixture's second connection does
  // not have open.
  BaseDatosQt vivo;
  ParametrosConexion p;
  p.proveedor = "SQLite";
  p.base = "access.db";
  p.carpeta = carpeta.Ruta();
  p.esquema = EsquemaBase::Vivo;
  ASSERT_TRUE(vivo.Abrir(p, std::chrono::seconds(5)));
  auto r = vivo.Consultar("select slave, address from temperaturas_actuales order by slave");
  std::vector<std::string> filas;
  while (r && !r->Fin()) {
    filas.push_back(*r->Texto("slave") + ":" + *r->Texto("address"));
    r->Siguiente();
  }
  // Types 1, 3 and 0 get register 256, type 2 gets 1280, and type 257 keeps its own number.
  EXPECT_EQ(filas, (std::vector<std::string>{"1:256", "2:1280", "3:256", "4:256", "5:257"}));
}

}  // namespace
}  // namespace zunel
