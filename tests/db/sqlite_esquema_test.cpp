/*
 * Opens databases from different starting points and checks which tables, rows and files result.
 * New files must get the tables of the chosen schema and not those of the other, while partly
 * filled files must be completed without losing rows. The query lists serve as probes: a query
 * that returns a result proves that its table and named columns exist, even with no rows. The
 * remaining tests cover where the file is placed, openings that must fail, and the mode of a new
 * file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/db/archivo_vivo.h"
#include "tests/db/sqlite_prueba.h"

namespace zunel {
namespace {

using prueba::CarpetaTemporal;
using prueba::Columna;
using prueba::EjecutarCrudo;
using prueba::ParametrosSqlite;

// Columns are named one by one so that a missing one makes the query fail; the last query, with
// its star, proves only the table. Letter case varies between queries, which SQLite ignores in
// names.
const std::vector<std::string> kConsultasPlanta = {
    "SELECT LecturaDirModulo, LecturaDirtipo, LecturaValor, LecturaError FROM ZUNELLECTURAS",
    "SELECT UltimaFechaID, UltimaFechaDia, UltimaFechaMes, UltimaFechaAno, UltimaFechaHor,"
    " UltimaFechaMin, UltimaFechaSeg FROM ZUNELULTIMAFECHA",
    "SELECT escrituradirmodulo, escrituradirmemoria, escrituravalor FROM zunelescrituras",
    "SELECT LecturaDirModulo, LecturaDirTipo, Nombre_modulo, id_camara, id_status, limite_minimo,"
    " limite_maximo, orden, Posicion, tipo_escala, solo_lectura FROM zq_sensorxcamara",
    "SELECT id_configuracion, valor FROM zq_configuracion",
    "SELECT id_camara, nombre_camara, estado_actual, tipo_camara, proceso_actual, posicion_puerta,"
    " x, y, w, h, maxpallet, panel_direccion, rotacion_direccion, rotacion_valor FROM zq_camara",
    "SELECT direccion, nombre, cambiado, id, valor, valor_anterior FROM zq_panel",
    "SELECT * FROM zq_sensorxproceso",
};
const std::vector<std::string> kConsultasVivo = {
    "SELECT slave, address, valor, fecha FROM temperaturas_actuales",
};

// Points to the lists above instead of copying them.
struct CasoEsquema {
  const char* nombre;
  EsquemaBase esquema;
  const std::vector<std::string>* presentes;
  const std::vector<std::string>* ausentes;
};

// The two rows mirror each other: what one schema must have, the other must lack. A schema that
// simply created every table would fail.
const CasoEsquema kEsquemas[] = {
    {"planta", EsquemaBase::Planta, &kConsultasPlanta, &kConsultasVivo},
    {"vivo", EsquemaBase::Vivo, &kConsultasVivo, &kConsultasPlanta},
};

// The case's nombre ends the test's name, as in UnArchivoNuevoRecibeSusTablasEnModoWal/planta, so
// it must be unique and hold only letters, digits and underscores.
class EsquemaNuevoTest : public testing::TestWithParam<CasoEsquema> {};

TEST_P(EsquemaNuevoTest, UnArchivoNuevoRecibeSusTablasEnModoWal) {
  CarpetaTemporal carpeta;
  BaseDatosQt db;
  ASSERT_TRUE(
      db.Abrir(ParametrosSqlite(carpeta.Ruta(), GetParam().esquema), std::chrono::seconds(120)))
      << db.UltimoError();
  EXPECT_TRUE(db.EstaAbierta());
  EXPECT_EQ(db.Motor(), MotorBase::SQLite);
  EXPECT_EQ(db.RutaArchivo(), carpeta / "nodera.db");
  EXPECT_EQ(Columna(db, "PRAGMA journal_mode", "journal_mode"), std::vector<std::string>{"wal"});
  for (const auto& sql : *GetParam().presentes) EXPECT_NE(db.Consultar(sql), nullptr) << sql;
  for (const auto& sql : *GetParam().ausentes) EXPECT_EQ(db.Consultar(sql), nullptr) << sql;
}

INSTANTIATE_TEST_SUITE_P(Esquemas, EsquemaNuevoTest, testing::ValuesIn(kEsquemas),
                         [](const auto& info) { return std::string(info.param.nombre); });

// consulta is run after the file has been opened, and its columna must then hold esperados.
struct CasoIncompleto {
  const char* nombre;
  std::vector<std::string> previas;  // what the file held before
  std::string consulta;
  const char* columna;
  std::vector<std::string> esperados;
};

// Each file starts with one table of the schema and lacks the others. Three cases hold a row that
// must survive; the third has an empty ZUNELULTIMAFECHA, which must gain row 1.
const CasoIncompleto kIncompletos[] = {
    {"filas_de_lecturas_conservadas",
     {"CREATE TABLE ZUNELLECTURAS (LecturaDirModulo int, LecturaDirtipo int, LecturaValor int,"
      " LecturaError int)",
      "INSERT INTO ZUNELLECTURAS VALUES (7, 1, 40, 2)"},
     "SELECT LecturaValor FROM ZUNELLECTURAS",
     "LecturaValor",
     {"40"}},
    {"fila_1_existente_conservada",
     {"CREATE TABLE ZUNELULTIMAFECHA (UltimaFechaID int, UltimaFechaDia int, UltimaFechaMes int,"
      " UltimaFechaAno int, UltimaFechaHor int, UltimaFechaMin int, UltimaFechaSeg int)",
      "INSERT INTO ZUNELULTIMAFECHA VALUES (1, 17, 3, 2024, 10, 20, 3)"},
     "SELECT UltimaFechaDia FROM ZUNELULTIMAFECHA",
     "UltimaFechaDia",
     {"17"}},
    {"fila_1_agregada_a_tabla_vacia",
     {"CREATE TABLE ZUNELULTIMAFECHA (UltimaFechaID int, UltimaFechaDia int, UltimaFechaMes int,"
      " UltimaFechaAno int, UltimaFechaHor int, UltimaFechaMin int, UltimaFechaSeg int)"},
     "SELECT UltimaFechaID FROM ZUNELULTIMAFECHA",
     "UltimaFechaID",
     {"1"}},
    {"cola_conservada",
     {"CREATE TABLE zunelescrituras (escrituradirmodulo int, escrituradirmemoria int,"
      " escrituravalor varchar(20))",
      "INSERT INTO zunelescrituras VALUES (3, 20, 'abc')"},
     "SELECT escrituravalor FROM zunelescrituras",
     "escrituravalor",
     {"abc"}},
};

class EsquemaIncompletoTest : public testing::TestWithParam<CasoIncompleto> {};

TEST_P(EsquemaIncompletoTest, SeCompletaConservandoLoQueHabia) {
  const CasoIncompleto& c = GetParam();
  CarpetaTemporal carpeta;
  // An empty text means that every statement ran. The bare connection is closed by then, so Abrir
  // meets the file as another program left it.
  ASSERT_EQ(EjecutarCrudo(carpeta / "nodera.db", c.previas), "");
  BaseDatosQt db;
  // Twice: a second connection finds the schema complete and adds nothing.
  for (int vez = 0; vez < 2; ++vez) {
    ASSERT_TRUE(db.Abrir(ParametrosSqlite(carpeta.Ruta()), std::chrono::seconds(120)))
        << db.UltimoError();
  }
  EXPECT_EQ(Columna(db, c.consulta, c.columna), c.esperados);
  // The tables that were missing have been added around the one that was there.
  for (const auto& sql : kConsultasPlanta) EXPECT_NE(db.Consultar(sql), nullptr) << sql;
  // The tables made in the cases declare no key, so SQLite itself would accept a second row 1.
  // With the row already present and two openings, the count must still be 1, not 2 or 3.
  EXPECT_EQ(Columna(db, "SELECT count(*) AS n FROM ZUNELULTIMAFECHA WHERE UltimaFechaID = 1", "n"),
            std::vector<std::string>{"1"});
}

INSTANTIATE_TEST_SUITE_P(Archivos, EsquemaIncompletoTest, testing::ValuesIn(kIncompletos),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(EsquemaSqlite, ElArchivoVivoEsAccessDbEnLaCarpeta) {
  CarpetaTemporal carpeta;
  BaseDatosQt db;
  ASSERT_TRUE(db.Abrir(ParametrosArchivoVivo(carpeta.Ruta()), std::chrono::seconds(120)))
      << db.UltimoError();
  EXPECT_EQ(db.RutaArchivo(), carpeta / "access.db");
  EXPECT_NE(db.Consultar(kConsultasVivo[0]), nullptr) << db.UltimoError();
}

// Two folders, so that the path shows which one was used: the absolute name under otra wins and
// carpeta plays no part.
TEST(EsquemaSqlite, UnNombreAbsolutoNoDependeDeLaCarpeta) {
  CarpetaTemporal carpeta, otra;
  BaseDatosQt db;
  ASSERT_TRUE(
      db.Abrir(ParametrosSqlite(carpeta.Ruta(), EsquemaBase::Planta, (otra / "planta.db").string()),
               std::chrono::seconds(120)))
      << db.UltimoError();
  EXPECT_EQ(db.RutaArchivo(), otra / "planta.db");
  EXPECT_TRUE(std::filesystem::exists(otra / "planta.db"));
}

struct CasoApertura {
  const char* nombre;
  const char* base;
  const char* contenido;  // written to the file first; nullptr for none
};

// In the second case SQLite could create the file but not the folder above it. In the third the
// file exists and can be opened, and the fault shows only when its content is read as a database.
const CasoApertura kAperturasFallidas[] = {
    {"sin_nombre", "", nullptr},
    {"carpeta_inexistente", "no-hay/nodera.db", nullptr},
    {"no_es_una_base", "nodera.db", "esto no es una base de datos SQLite, solo texto de relleno"},
};

class AperturaFallidaTest : public testing::TestWithParam<CasoApertura> {};

TEST_P(AperturaFallidaTest, FallaConUnTextoYQuedaCerrada) {
  CarpetaTemporal carpeta;
  if (GetParam().contenido) carpeta.Escribir(GetParam().base, GetParam().contenido);
  BaseDatosQt db;
  EXPECT_FALSE(db.Abrir(ParametrosSqlite(carpeta.Ruta(), EsquemaBase::Planta, GetParam().base),
                        std::chrono::seconds(120)));
  EXPECT_FALSE(db.UltimoError().empty());
  EXPECT_FALSE(db.EstaAbierta());
  // The path is empty after a failure, so it cannot be taken for that of an open database.
  EXPECT_TRUE(db.RutaArchivo().empty());
  EXPECT_FALSE(db.Ejecutar("DELETE FROM ZUNELLECTURAS"));
}

INSTANTIATE_TEST_SUITE_P(Casos, AperturaFallidaTest, testing::ValuesIn(kAperturasFallidas),
                         [](const auto& info) { return std::string(info.param.nombre); });

// A new database file takes its mode from the umask, as every other file of the program folder,
// and its journals from the file: with the group's umask, the group can write them all.
TEST(SqliteNuevo, TheUmaskDecidesTheModeOfANewFile) {
  CarpetaTemporal carpeta;
  // Takes every right from others, 0007. The umask belongs to the whole process, so the old one is
  // kept and put back once the connection is closed.
  const mode_t antes = umask(S_IRWXO);
  {
    BaseDatosQt base;
    ASSERT_TRUE(base.Abrir(ParametrosSqlite(carpeta.Ruta()), std::chrono::seconds(5)))
        << base.UltimoError();
    // A write while the umask is still in force, so the journal is also created under it.
    ASSERT_TRUE(base.Ejecutar("insert into ZUNELLECTURAS values (1,1,0,0)"));
  }
  umask(antes);
  struct stat datos {};
  ASSERT_EQ(stat((carpeta / "nodera.db").c_str(), &datos), 0);
  // 0666 without 0007 is 0660. SQLite's own default of 0644 would give 0640, without the group's
  // write right. The mask 0777 drops the file type bits.
  EXPECT_EQ(datos.st_mode & 0777, 0660u);
}

}  // namespace
}  // namespace zunel
