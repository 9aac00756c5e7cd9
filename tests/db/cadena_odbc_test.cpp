/*
 * Checks how connection parameters become an ODBC string for FreeTDS, and which database engine a
 * provider name selects. A table pairs each set of parameters with either the exact string or part
 * of the refusal's text, and one parameterised test runs every row through CadenaOdbc. Refusals
 * must also keep the password out of the error text. The engine choice has a smaller table of its
 * own.
 */
#include "platform/db/cadena_odbc.h"

#include <gtest/gtest.h>

namespace zunel {
namespace {

// base has a default because few rows vary it; passing "" is how a row asks for a string with no
// DATABASE part.
ParametrosConexion Logon(std::string proveedor, std::string usuario, std::string clave,
                         std::string servidor, std::string base = "nodera") {
  ParametrosConexion p;
  p.proveedor = std::move(proveedor);
  p.usuario = std::move(usuario);
  p.clave = std::move(clave);
  p.servidor = std::move(servidor);
  p.base = std::move(base);
  return p;
}

// Works on its own copy, so a row can wrap Logon and change nothing but the driver.
ParametrosConexion ConControlador(ParametrosConexion p, std::string controlador) {
  p.controladorOdbc = std::move(controlador);
  return p;
}

// Each row fills exactly one of esperada and motivo, and the test picks its branch by esperada.
// nombre becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct CasoCadena {
  const char* nombre;
  ParametrosConexion parametros;
  const char* esperada;  // nullptr: refused
  const char* motivo;    // part of the refusal's text
};

// The strings are compared whole, so the order of the parts counts. "planta-db\SQLExpress,1500"
// gives SERVER=planta-db;PORT=1500: with a port, the instance is dropped. The password is braced
// even when empty, the user only when it needs it, as in {op;x}. A "}" is refused because it would
// close the braces early: "ab}c;DATABASE=otra" would bring in a DATABASE of its own. TDS_Version
// is 7.4 for SQLNCLI11 and msoledbsql19, and 7.3 for the other providers listed, the empty one
// included.
const CasoCadena kCasos[] = {
    {"por_omision", Logon("SQLNCLI10", "sa", "secreto", "(local)\\SQLExpress"),
     "DRIVER={FreeTDS};SERVER=127.0.0.1\\SQLExpress;DATABASE=nodera;UID=sa;PWD={secreto};"
     "TDS_Version=7.3;",
     nullptr},
    {"punto_es_esta_maquina", Logon("SQLNCLI10", "sa", "x1", "."),
     "DRIVER={FreeTDS};SERVER=127.0.0.1;DATABASE=nodera;UID=sa;PWD={x1};TDS_Version=7.3;", nullptr},
    {"local_en_mayusculas", Logon("SQLNCLI10", "sa", "x1", "(LOCAL)"),
     "DRIVER={FreeTDS};SERVER=127.0.0.1;DATABASE=nodera;UID=sa;PWD={x1};TDS_Version=7.3;", nullptr},
    {"maquina_y_puerto", Logon("SQLNCLI10", "sa", "x1", "planta-db,1433"),
     "DRIVER={FreeTDS};SERVER=planta-db;PORT=1433;DATABASE=nodera;UID=sa;PWD={x1};"
     "TDS_Version=7.3;",
     nullptr},
    {"el_puerto_gana_a_la_instancia", Logon("SQLNCLI10", "sa", "x1", "planta-db\\SQLExpress,1500"),
     "DRIVER={FreeTDS};SERVER=planta-db;PORT=1500;DATABASE=nodera;UID=sa;PWD={x1};"
     "TDS_Version=7.3;",
     nullptr},
    {"prefijo_tcp", Logon("SQLNCLI10", "sa", "x1", "tcp:10.0.0.5,1433"),
     "DRIVER={FreeTDS};SERVER=10.0.0.5;PORT=1433;DATABASE=nodera;UID=sa;PWD={x1};"
     "TDS_Version=7.3;",
     nullptr},
    {"maquina_sola", Logon("SQLNCLI10", "sa", "x1", "db.planta.cl"),
     "DRIVER={FreeTDS};SERVER=db.planta.cl;DATABASE=nodera;UID=sa;PWD={x1};TDS_Version=7.3;",
     nullptr},
    {"clave_con_punto_y_coma", Logon("SQLNCLI10", "sa", "p;w=1", "."),
     "DRIVER={FreeTDS};SERVER=127.0.0.1;DATABASE=nodera;UID=sa;PWD={p;w=1};TDS_Version=7.3;",
     nullptr},
    {"clave_con_blancos_y_llave_abierta", Logon("SQLNCLI10", "sa", " {pw ", "."),
     "DRIVER={FreeTDS};SERVER=127.0.0.1;DATABASE=nodera;UID=sa;PWD={ {pw };TDS_Version=7.3;",
     nullptr},
    {"clave_vacia", Logon("SQLNCLI10", "sa", "", "."),
     "DRIVER={FreeTDS};SERVER=127.0.0.1;DATABASE=nodera;UID=sa;PWD={};TDS_Version=7.3;", nullptr},
    {"usuario_con_punto_y_coma", Logon("SQLNCLI10", "op;x", "x1", "."),
     "DRIVER={FreeTDS};SERVER=127.0.0.1;DATABASE=nodera;UID={op;x};PWD={x1};TDS_Version=7.3;",
     nullptr},
    {"sin_base", Logon("SQLNCLI10", "sa", "x1", ".", ""),
     "DRIVER={FreeTDS};SERVER=127.0.0.1;UID=sa;PWD={x1};TDS_Version=7.3;", nullptr},
    {"sqlncli11", Logon("SQLNCLI11", "sa", "x1", "."),
     "DRIVER={FreeTDS};SERVER=127.0.0.1;DATABASE=nodera;UID=sa;PWD={x1};TDS_Version=7.4;", nullptr},
    {"msoledbsql_recortado", Logon(" msoledbsql19 ", "sa", "x1", "."),
     "DRIVER={FreeTDS};SERVER=127.0.0.1;DATABASE=nodera;UID=sa;PWD={x1};TDS_Version=7.4;", nullptr},
    {"sqloledb", Logon("SQLOLEDB", "sa", "x1", "."),
     "DRIVER={FreeTDS};SERVER=127.0.0.1;DATABASE=nodera;UID=sa;PWD={x1};TDS_Version=7.3;", nullptr},
    {"proveedor_vacio", Logon("", "sa", "x1", "."),
     "DRIVER={FreeTDS};SERVER=127.0.0.1;DATABASE=nodera;UID=sa;PWD={x1};TDS_Version=7.3;", nullptr},
    {"controlador_por_ruta",
     ConControlador(Logon("SQLNCLI10", "sa", "x1", "."),
                    "/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so"),
     "DRIVER={/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so};SERVER=127.0.0.1;DATABASE=nodera;"
     "UID=sa;PWD={x1};TDS_Version=7.3;",
     nullptr},
    {"clave_con_llave_cerrada", Logon("SQLNCLI10", "sa", "ab}c;DATABASE=otra", "."), nullptr,
     "password holds \"}\""},
    {"usuario_con_llave_cerrada", Logon("SQLNCLI10", "a}b", "x1", "."), nullptr,
     "user name holds \"}\""},
    {"base_con_llave_cerrada", Logon("SQLNCLI10", "sa", "x1", ".", "n}"), nullptr,
     "database name holds \"}\""},
    {"dsn_en_la_clave", Logon("SQLNCLI10", "sa", "mi.DSN.clave", "."), nullptr,
     "password holds \".dsn\""},
    {"sin_servidor", Logon("SQLNCLI10", "", "", "", ""), nullptr, "no database server"},
    {"solo_instancia", Logon("SQLNCLI10", "sa", "x1", "\\SQLExpress"), nullptr,
     "no database server"},
    {"puerto_no_numerico", Logon("SQLNCLI10", "sa", "x1", "planta-db,abc"), nullptr, "port"},
    {"puerto_cero", Logon("SQLNCLI10", "sa", "x1", "planta-db,0"), nullptr, "port"},
    {"puerto_fuera_de_rango", Logon("SQLNCLI10", "sa", "x1", "planta-db,70000"), nullptr, "port"},
};

// Empty on purpose: it only ties the row type to TEST_P.
class CadenaOdbcTest : public testing::TestWithParam<CasoCadena> {};

TEST_P(CadenaOdbcTest, Construye) {
  const CasoCadena& c = GetParam();
  std::string error;
  // error is printed if a good row fails, and examined if a bad row is refused.
  const auto cadena = CadenaOdbc(c.parametros, &error);
  if (c.esperada) {
    ASSERT_TRUE(cadena.has_value()) << error;
    EXPECT_EQ(*cadena, c.esperada);
  } else {
    EXPECT_FALSE(cadena.has_value()) << cadena.value_or("");
    // Only a fragment is sought, so the wording around it can change without touching the table.
    EXPECT_NE(error.find(c.motivo), std::string::npos) << error;
    // The row "sin_servidor" has an empty password, and find("") succeeds at position 0 in any
    // text, so without this condition that row would always fail.
    if (!c.parametros.clave.empty()) {
      EXPECT_EQ(error.find(c.parametros.clave), std::string::npos);
    }
  }
}

// Names each test after its row, so a failure reads "por_omision" instead of an index.
INSTANTIATE_TEST_SUITE_P(Casos, CadenaOdbcTest, testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nombre); });

// The name is matched whole, ignoring case and outer blanks: " sqlite " is the file engine, while
// "SQLite3" is not. The other names tried, even the empty one, mean SQL Server.
TEST(MotorDeProveedor, SoloSqliteEsElArchivo) {
  const std::pair<const char*, MotorBase> casos[] = {
      {"SQLite", MotorBase::SQLite},       {" sqlite ", MotorBase::SQLite},
      {"SQLITE", MotorBase::SQLite},       {"SQLite3", MotorBase::SqlServer},
      {"SQLNCLI10", MotorBase::SqlServer}, {"", MotorBase::SqlServer},
  };
  for (const auto& [proveedor, motor] : casos) {
    // The quotes make blanks and an empty name visible in a failure.
    EXPECT_EQ(MotorDeProveedor(proveedor), motor) << "\"" << proveedor << "\"";
  }
}

}  // namespace
}  // namespace zunel
