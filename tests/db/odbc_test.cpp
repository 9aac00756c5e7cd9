// The ODBC path of BaseDatosQt against real drivers: the SQLite ODBC driver stands in for SQL
// Server, and FreeTDS receives the production string.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/db/cadena_odbc.h"
#include "tests/db/sqlite_prueba.h"

namespace zunel {
namespace {

using prueba::CarpetaTemporal;
using prueba::Columna;
using Valores = std::vector<std::string>;

// "{SQLite3}" when unixODBC knows the driver by name, else "{<path of the library>}".
std::string ControladorSqliteOdbc() {
  // If the file is missing, the stream yields no lines and the search goes on in the library
  // folders.
  std::ifstream ini("/etc/odbcinst.ini");
  for (std::string linea; std::getline(ini, linea);) {
    if (linea == "[SQLite3]") return "{SQLite3}";
  }
  // With ec, a folder that cannot be opened gives an empty loop instead of an exception.
  std::error_code ec;
  for (const auto& dir : std::filesystem::directory_iterator("/usr/lib", ec)) {
    // Looks one level below /usr/lib, with and without an "odbc" folder, as in
    // /usr/lib/x86_64-linux-gnu/odbc. The first file found wins.
    for (const auto& candidato :
         {dir.path() / "odbc" / "libsqlite3odbc.so", dir.path() / "libsqlite3odbc.so"}) {
      if (std::filesystem::exists(candidato)) return "{" + candidato.string() + "}";
    }
  }
  // Empty means not found; the caller asserts on it before building a string.
  return "";
}

// The default password is the one written into the fixed strings below, so a driver that echoes
// its string would be caught.
ParametrosConexion SqlServer(std::string clave = "clave-secreta") {
  ParametrosConexion p;
  p.proveedor = "SQLNCLI10";
  p.usuario = "sa";
  p.clave = std::move(clave);
  p.servidor = "127.0.0.1,1";  // nothing listens there
  p.base = "nodera";
  return p;
}

// Gives back the same string whatever the parameters are. The lambda holds its own copy, so it can
// outlive the argument.
ConstructorCadenaOdbc Fija(std::string cadena) {
  return [cadena](const ParametrosConexion&, std::string*) { return cadena; };
}

TEST(Odbc, ConElControladorSqlite) {
  const std::string controlador = ControladorSqliteOdbc();
  ASSERT_FALSE(controlador.empty()) << "the SQLite ODBC driver (libsqliteodbc) is not installed";
  CarpetaTemporal carpeta;
  BaseDatosQt db(Fija("DRIVER=" + controlador + ";Database=" + (carpeta / "odbc.db").string() +
                      ";PWD={clave-secreta};"));
  ASSERT_TRUE(db.Abrir(SqlServer(), std::chrono::seconds(120))) << db.UltimoError();
  EXPECT_TRUE(db.EstaAbierta());
  // The engine follows the provider name, SQLNCLI10, not the driver that really answers; for the
  // same reason there is no file path, although a file exists.
  EXPECT_EQ(db.Motor(), MotorBase::SqlServer);
  EXPECT_TRUE(db.RutaArchivo().empty());

  for (const char* sql :
       {"CREATE TABLE zunelescrituras (escrituradirmodulo integer, escrituradirmemoria integer,"
        " escrituravalor varchar(20))",
        "insert into zunelescrituras values (7, 10, '12.5')",
        "insert into zunelescrituras values (3, 20, NULL)"}) {
    ASSERT_TRUE(db.Ejecutar(sql)) << sql << ": " << db.UltimoError();
  }
  const char* cola =
      "SELECT * from zunelescrituras order by escrituradirmodulo,escrituradirmemoria";
  // The column is asked for in mixed case though the table was created in lower case, so the
  // lookup must ignore case. Rows went in as 7, 3 and come out sorted as 3, 7.
  EXPECT_EQ(Columna(db, cola, "EscrituraDirModulo"), (Valores{"3", "7"}));
  EXPECT_EQ(Columna(db, cola, "escrituravalor"), (Valores{"<null>", "12.5"}));

  EXPECT_FALSE(db.Ejecutar("delete from temperaturas_actuales"));
  EXPECT_NE(db.UltimoError().find("no such table"), std::string::npos) << db.UltimoError();
  // This table belongs to SQL Server and SQLite has none, so the query must give nullptr and leave
  // an error text.
  EXPECT_EQ(db.Consultar("SELECT size From sys.master_files"), nullptr);
  EXPECT_FALSE(db.UltimoError().empty());

  // Undoing goes first: it must leave both rows, count "2", for the second round to delete for
  // good, count "0".
  for (const bool confirmar : {false, true}) {
    ASSERT_TRUE(db.IniciarTransaccion()) << db.UltimoError();
    ASSERT_TRUE(db.Ejecutar("Delete from zunelescrituras;")) << db.UltimoError();
    if (confirmar) {
      EXPECT_TRUE(db.Confirmar()) << db.UltimoError();
    } else {
      db.Deshacer();
    }
    EXPECT_EQ(Columna(db, "SELECT count(*) AS n from zunelescrituras", "n"),
              Valores{confirmar ? "0" : "2"});
  }

  // This driver cuts a text at a NUL in both directions; the SQLite test binds one.
  prueba::ComprobarValoresLigados(db, "12,5");

  db.Cerrar();
  EXPECT_FALSE(db.EstaAbierta());
  // After closing, both ways of running a statement have to return false instead of reaching for
  // the lost connection.
  EXPECT_FALSE(db.Ejecutar("Delete from zunelescrituras;"));
  EXPECT_FALSE(
      db.EjecutarConValores("Delete from zunelescrituras where escrituravalor = ?", {"1"}));
}

struct CasoApertura {
  const char* nombre;
  ConstructorCadenaOdbc cadena;
  const char* motivo;  // part of the fault's text
};

// The rows fail at three successive stages: the string is refused before any driver is involved,
// the driver cannot be loaded, and a loaded driver finds no server. Each motivo shows which stage
// spoke.
const CasoApertura kAperturas[] = {
    {"cadena_rechazada",
     [](const ParametrosConexion&, std::string* error) -> std::optional<std::string> {
       *error = "the password holds \"}\"";
       return std::nullopt;
     },
     "holds"},
    {"controlador_desconocido", Fija("DRIVER={NoExiste};SERVER=x;PWD={clave-secreta};"), "QODBC"},
    // The production string reaches FreeTDS, which parses it and finds no server there.
    {"freetds_sin_servidor", CadenaOdbc, "[FreeTDS]"},
};

class AperturaOdbcTest : public testing::TestWithParam<CasoApertura> {};

TEST_P(AperturaOdbcTest, FallaConTextoSinLaClave) {
  // The second password holds ";", "{" and a blank, characters with a meaning in a connection
  // string, so it must stay hidden even when it needs quoting.
  for (const std::string clave : {"clave-secreta", "p;w{d clave"}) {
    BaseDatosQt db(GetParam().cadena);
    EXPECT_FALSE(db.Abrir(SqlServer(clave), std::chrono::seconds(5)));
    EXPECT_FALSE(db.EstaAbierta());
    const std::string error = db.UltimoError();
    EXPECT_NE(error.find(GetParam().motivo), std::string::npos) << error;
    // The text goes on to whoever reads the fault, so the password must not appear in it, even
    // when the driver wrote the message.
    EXPECT_EQ(error.find(clave), std::string::npos) << error;
  }
}

INSTANTIATE_TEST_SUITE_P(Casos, AperturaOdbcTest, testing::ValuesIn(kAperturas),
                         [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
}  // namespace zunel
