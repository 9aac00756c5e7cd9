/*
 * Runs SQL text as the programs send it against a fresh plant database and checks the outcome, the
 * values read back and the error text. The main test plays a table of statements in order on one
 * connection, then a table of reads that depend on the rows they left. Other tests fix how a
 * result is walked, how bound values arrive, and that a failed statement leaves the connection
 * usable. The last one makes every call on a connection that was never opened.
 */
#include <gtest/gtest.h>

#include "tests/db/sqlite_prueba.h"

namespace zunel {
namespace {

using prueba::CarpetaTemporal;
using prueba::Columna;
using prueba::ParametrosSqlite;
using Valores = std::vector<std::string>;

// Each test gets its own folder and file, so no rows carry over from one to the next.
class SentenciasSqliteTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db_.Abrir(ParametrosSqlite(carpeta_.Ruta()), std::chrono::seconds(120)))
        << db_.UltimoError();
  }
  CarpetaTemporal carpeta_;
  BaseDatosQt db_;
};

// antesDeWhere is the text between the last value and WHERE: a space gives "= 3WHERE" its gap, "=
// 3 WHERE", while an empty text leaves "3WHERE", which SQLite reads as one bad token.
std::string MarcaDeTiempo(const char* antesDeWhere) {
  return std::string("Update ZUNELULTIMAFECHA ") + "   SET [UltimaFechaID] = 1" +
         "      ,[UltimaFechaDia] = 17" + "      ,[UltimaFechaMes] = 3" +
         "      ,[UltimaFechaAno] = 2024" + "      ,[UltimaFechaHor] = 10" +
         "      ,[UltimaFechaMin] = 20" + "      ,[UltimaFechaSeg] = 3" + antesDeWhere +
         "WHERE [UltimaFechaID]=1";
}

// corre is the result expected from Ejecutar, so a statement that must be rejected has its place
// in the sequence too.
struct Sentencia {
  std::string sql;
  bool corre;
};

// The statements of the acquisition program and the configuration tool, as they send them.
const Sentencia kSentencias[] = {
    {"delete from zunellecturas", true},
    {"INSERT INTO ZUNELLECTURAS ([LecturaDirModulo],[LecturaDirtipo],[LecturaValor],"
     "[LecturaError])  Values (5,1,50,0)",
     true},
    {"INSERT INTO ZUNELLECTURAS ([LecturaDirModulo],[LecturaDirtipo],[LecturaValor],"
     "[LecturaError])  Values (7,2,1,0)",
     true},
    {"update ZUNELLECTURAS  set [LecturaDirModulo] = 5 , [LecturaDirtipo] = 1 , [LecturaValor] = "
     "52 , [LecturaError] = 3 where [LecturaDirModulo] = 5 and [LecturaDirtipo] = 1",
     true},
    {MarcaDeTiempo(" "), true},
    // As the program builds it, the second runs into WHERE, which SQLite rejects.
    {MarcaDeTiempo(""), false},
    {"delete from zq_camara", true},
    {"delete from zq_sensorxproceso ", true},
    {"delete from zq_sensorxcamara ", true},
    {"delete from zq_configuracion ", true},
    {"delete from zq_panel", true},
    {"insert into zq_configuracion(id_configuracion,valor) values ('nombre_planta','Planta "
     "Uno'); ",
     true},
    {"insert into zq_camara(id_camara, nombre_camara, estado_actual, tipo_camara, proceso_actual, "
     "posicion_puerta, x, y, w, h, maxpallet,panel_direccion,rotacion_direccion,rotacion_valor) "
     "values  (1,'Camara 1 ','V','1',0,'N',10,20,100,50,12.5,3,0,0);",
     true},
    {"INSERT INTO zq_panel(direccion,nombre,cambiado,id,valor,valor_anterior) VALUES (805,'Alar "
     "T° Minima','N',1,-555,-555); ",
     true},
    {"insert into zq_sensorxcamara (LecturaDirModulo, LecturaDirTipo, id_camara, id_status, "
     "Nombre_modulo, limite_minimo, limite_maximo ,orden, Posicion, tipo_escala, solo_lectura) "
     "values (5,1,1,'V','T1',-600,600,10,1,0,1)",
     true},
    {"insert into zunelescrituras values (7, 10, 'abc')", true},
    {"insert into zunelescrituras values (3, 20, '12.5')", true},
    {"insert into zunelescrituras values (3, 5, '')", true},
    {"insert into zunelescrituras values (3, 30, NULL)", true},
    {"insert into zunelescrituras values (8, 1, 1e9)", true},
};

// columna is the name asked of the result, in whatever letter case the programs use, and esperados
// has one value per row.
struct Lectura {
  std::string consulta;
  const char* columna;
  Valores esperados;
};

// The join needs module and type to match. Of the readings (5,1) and (7,2) only the first has a
// row in zq_sensorxcamara, so one row is left. LecturaValor is selected twice, and asking for it
// by name must still give 52.
const char* kPuntos =
    "SELECT a1.LecturaDirModulo,a1.LecturaDirTipo,a1.LecturaValor,a1.LecturaError,a1.LecturaValor,"
    "b1.Nombre_modulo from zunellecturas a1,zq_sensorxcamara b1"
    "  Where a1.Lecturadirmodulo = b1.Lecturadirmodulo And a1.LecturaDirTipo = b1.LecturaDirTipo"
    "  order by a1.lecturadirtipo,a1.lecturadirmodulo";
// Sorted by module and then memory, the queue reads (3,5), (3,20), (3,30), (7,10), (8,1), which is
// not the order of insertion. The empty text stays apart from NULL, and the number 1e9 is stored
// as the text 1000000000.0 because the column is a varchar.
const char* kCola = "SELECT * from zunelescrituras order by escrituradirmodulo,escrituradirmemoria";

// What the programs then read, by the column names they use.
const Lectura kLecturas[] = {
    {kPuntos, "lecturadirmodulo", {"5"}},
    {kPuntos, "Lecturadirtipo", {"1"}},
    {kPuntos, "nombre_modulo", {"T1"}},
    {kPuntos, "LECTURAVALOR", {"52"}},
    {kPuntos, "LecturaError", {"3"}},
    {"SELECT count(*) from zunelescrituras ", "count(*)", {"5"}},
    {kCola, "escrituradirmodulo", {"3", "3", "3", "7", "8"}},
    {kCola, "escrituradirmemoria", {"5", "20", "30", "10", "1"}},
    {kCola, "escrituravalor", {"", "12.5", "<null>", "abc", "1000000000.0"}},
    {"SELECT * FROM ZUNELULTIMAFECHA", "UltimaFechaDia", {"17"}},
    {"SELECT * FROM ZUNELULTIMAFECHA", "UltimaFechaSeg", {"3"}},
    {"SELECT maxpallet, nombre_camara FROM zq_camara", "maxpallet", {"12.5"}},
    {"SELECT maxpallet, nombre_camara FROM zq_camara", "nombre_camara", {"Camara 1 "}},
    {"SELECT nombre FROM zq_panel", "nombre", {"Alar T° Minima"}},
    {"SELECT valor FROM zq_configuracion", "valor", {"Planta Uno"}},
};

TEST_F(SentenciasSqliteTest, LasSentenciasDeLosProgramasCorrenComoSeEnvian) {
  // The order counts: the reading of module 5 goes in with 50 and error 0, and the later update
  // makes it 52 and 3, which is what kLecturas expects.
  for (const auto& s : kSentencias) {
    EXPECT_EQ(db_.Ejecutar(s.sql), s.corre) << s.sql << "\n" << db_.UltimoError();
  }
  for (const auto& l : kLecturas) {
    EXPECT_EQ(Columna(db_, l.consulta, l.columna), l.esperados) << l.consulta << " / " << l.columna;
  }
  EXPECT_TRUE(db_.Ejecutar("Delete from zunelescrituras;")) << db_.UltimoError();
  EXPECT_EQ(Columna(db_, "SELECT count(*) AS n from zunelescrituras", "n"), Valores{"0"});
}

TEST_F(SentenciasSqliteTest, ElRegistroDeEscrituraAnticipadaSeVaciaConUnaSentencia) {
  // Puts a change in the write-ahead log, so there is something to move into the database.
  ASSERT_TRUE(db_.Ejecutar("insert into zq_panel (id) values (1)"));
  EXPECT_TRUE(db_.Ejecutar("PRAGMA wal_checkpoint(TRUNCATE)")) << db_.UltimoError();
  EXPECT_EQ(Columna(db_, "PRAGMA wal_checkpoint(TRUNCATE)", "busy"), Valores{"0"});
  // TRUNCATE cuts the log to zero bytes; the other checkpoint modes may leave its size as it was.
  EXPECT_EQ(std::filesystem::file_size(carpeta_ / "nodera.db-wal"), 0u);
}

TEST_F(SentenciasSqliteTest, UnTextoConDosSentenciasNoCorreNinguna) {
  ASSERT_TRUE(db_.Ejecutar("insert into zq_panel (id) values (1)"));
  // The whole text is refused, not just its second half: the row inserted above is still there
  // afterwards.
  EXPECT_FALSE(db_.Ejecutar("delete from zq_panel; delete from zq_camara"));
  EXPECT_NE(db_.UltimoError().find("multiple statements"), std::string::npos) << db_.UltimoError();
  EXPECT_EQ(Columna(db_, "SELECT id FROM zq_panel", "id"), Valores{"1"});
}

TEST_F(SentenciasSqliteTest, LosValoresLigadosLleganTalCual) {
  using std::string_literals::operator""s;
  // The literal is split because "\02" would be read as a single octal escape. Joined, it has
  // three characters, 1, a zero byte and 2, so a value cut at the zero would come back as just 1.
  // The helper needs an empty zunelescrituras, which the new file provides.
  prueba::ComprobarValoresLigados(db_,
                                  "1\0"s
                                  "2");
}

TEST_F(SentenciasSqliteTest, ResultadoPorNombreDeColumna) {
  ASSERT_TRUE(db_.Ejecutar("insert into zunelescrituras values (3, NULL, 'x')"));
  auto r = db_.Consultar("SELECT escrituradirmodulo, escrituradirmemoria FROM zunelescrituras");
  ASSERT_NE(r, nullptr) << db_.UltimoError();
  ASSERT_FALSE(r->Fin());
  EXPECT_EQ(r->Texto("EscrituraDirModulo"), "3");
  // NULL, a column that is not in the result and a position past the end all give nullopt, so a
  // caller cannot tell them apart by the value.
  EXPECT_EQ(r->Texto("escrituradirmemoria"), std::nullopt);  // NULL
  EXPECT_EQ(r->Texto("escrituravalor"), std::nullopt);       // not in the result
  // True for the step that leaves the last row, and false only for a further one. A loop must
  // therefore test Fin, not this value, before reading.
  EXPECT_TRUE(r->Siguiente());
  EXPECT_TRUE(r->Fin());
  EXPECT_EQ(r->Texto("escrituradirmodulo"), std::nullopt);  // past the last row
  EXPECT_FALSE(r->Siguiente());
  EXPECT_TRUE(r->Fin());

  auto vacio = db_.Consultar("SELECT * FROM zq_panel");
  // No rows is still a result, already at its end; nullptr is kept for a query that failed.
  ASSERT_NE(vacio, nullptr);
  EXPECT_TRUE(vacio->Fin());
}

TEST_F(SentenciasSqliteTest, UnResultadoSobreviveALaConexion) {
  ASSERT_TRUE(db_.Ejecutar("insert into zq_panel (id) values (4)"));
  auto r = db_.Consultar("SELECT id FROM zq_panel");
  ASSERT_NE(r, nullptr);
  db_.Cerrar();
  // The first row can still be read after Cerrar, so the result must not depend on the open
  // connection.
  EXPECT_EQ(r->Texto("id"), "4");
}

struct CasoFallo {
  const char* nombre;
  std::string sql;
  bool consulta;  // Consultar, else Ejecutar
};

// temperaturas_actuales belongs to the other schema, so it is missing from the plant file opened
// here. In sys.master_files SQLite takes sys for an attached database, and there is none.
const CasoFallo kFallos[] = {
    {"sintaxis", "updat ZUNELLECTURAS set LecturaValor = 1", false},
    {"tabla_inexistente", "delete from temperaturas_actuales", false},
    {"columna_inexistente", "update ZUNELLECTURAS set LecturaNada = 1", false},
    {"consulta_de_tabla_inexistente", "SELECT * FROM sys.master_files", true},
    {"consulta_con_sintaxis_mala", "SELECT FROM", true},
};

// Adds the parameter through WithParamInterface because the fixture already derives from Test;
// TestWithParam would bring in a second Test base.
class FallosSqliteTest : public SentenciasSqliteTest,
                         public testing::WithParamInterface<CasoFallo> {};

TEST_P(FallosSqliteTest, VuelveComoFalsoConTextoYLaConexionSigue) {
  const CasoFallo& c = GetParam();
  if (c.consulta) {
    EXPECT_EQ(db_.Consultar(c.sql), nullptr);
  } else {
    EXPECT_FALSE(db_.Ejecutar(c.sql));
  }
  EXPECT_FALSE(db_.UltimoError().empty());
  EXPECT_TRUE(db_.EstaAbierta());
  // A valid statement after the fault shows that the connection needs no reopening.
  EXPECT_TRUE(db_.Ejecutar("delete from zunellecturas")) << db_.UltimoError();
}

INSTANTIATE_TEST_SUITE_P(Casos, FallosSqliteTest, testing::ValuesIn(kFallos),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(BaseDatosCerrada, TodoFallaConTexto) {
  BaseDatosQt db;
  EXPECT_FALSE(db.EstaAbierta());
  EXPECT_FALSE(db.Ejecutar("delete from zunellecturas"));
  EXPECT_EQ(db.Consultar("SELECT 1"), nullptr);
  EXPECT_FALSE(db.IniciarTransaccion());
  EXPECT_FALSE(db.Confirmar());
  // Neither this nor Cerrar reports a result; on a closed object they must do no harm, and the
  // error text read after them still says that it is not open.
  db.Deshacer();
  db.Cerrar();
  EXPECT_NE(db.UltimoError().find("not open"), std::string::npos) << db.UltimoError();
  EXPECT_TRUE(db.RutaArchivo().empty());
}

}  // namespace
}  // namespace zunel
