// The plant table generation through simweb's gateway into a real SQLite plant database.
#include <gtest/gtest.h>

#include "configurator/tablas_planta.h"
#include "tests/configurator/banco.h"
#include "tests/web/oyente_crudo.h"

namespace zunel::prueba {
namespace {

// Checks the processing end to end: a case fills the Form1 model, calls cmdGuardar_Click(0), and
// then compares the log text, the messages and the rows that reached the plant database. The
// fixture holds the logic, the gateway connection, the settings and the database handle that the
// cases share, so a case that changes one of them inside a loop restores or resets it before the
// next. Two kinds of failure are kept apart: refusals by the gateway appear as lines in the log,
// while bad input produces one message and leaves log and tables alone. The last test checks the
// statement texts without a server.
constexpr const char* kOtroToken = "ffffffffffffffffffffffffffffffff";

// The closing lines are expected after failed runs too, since Log appends them to the expectations
// of both the good run and the refused ones.
const std::vector<std::string> kFin = {"---Fin del Proceso---", "*********************",
                                       "* Reinicie el zunel *", "*********************"};

// Builds the whole expected log around the lines that differ between cases, so a case lists just
// what happens between the start line and the closing block. The comparison is exact: a missing,
// extra or reordered line fails.
std::vector<std::string> Log(std::vector<std::string> medio) {
  std::vector<std::string> lineas = {"---Inicio del proceso---"};
  lineas.insert(lineas.end(), medio.begin(), medio.end());
  lineas.insert(lineas.end(), kFin.begin(), kFin.end());
  return lineas;
}

// The rows expected in zq_panel for one chamber, in insertion order. Each entry is cut at its
// first "|": "876|Set Point" gives address 876 and label "Set Point", and the chamber's id goes in
// the fourth column. The list has twelve entries, the count that FallasDelGateway expects at its
// end.
Filas Panel(const std::string& id) {
  Filas filas;
  for (const char* p :
       {"876|Set Point", "769|Diferencial", "842|Hora", "843|Minuto", "805|Alar T° Minima",
        "789|deshielo", "819|Calibración S", "853|Hor. Ini. Deshielo1", "854|Hor. Ini. Deshielo2",
        "855|Hor. Ini. Deshielo3", "856|Hor. Ini. Deshielo4", "856|Hor. Ini. Deshielo5"}) {
    // The cut looks for a single-byte "|", so the accents and the degree sign in the labels pass
    // through whole.
    std::string t = p;
    filas.push_back({t.substr(0, t.find('|')), t.substr(t.find('|') + 1), "N", id, "-555", "-555"});
  }
  return filas;
}

class Planta : public Banco {
 protected:
  // Rows of an earlier run that the processing must clear.
  void Sembrar() {
    // One row goes into each of five tables, so FilasSembradas gives 5 while nothing has been
    // touched and 0 after a full clearing. Ejecutar's result tests as false when the statements
    // succeeded, hence ASSERT_FALSE.
    ASSERT_FALSE(
        base.Ejecutar("insert into zq_camara(id_camara, nombre_camara) values (99, 'vieja');"
                      "insert into zq_panel(direccion, id) values (1, 99);"
                      "insert into zq_sensorxcamara(LecturaDirModulo, id_camara) values (1, 99);"
                      "insert into zq_sensorxproceso(id_camara) values (99);"
                      "insert into zq_configuracion(id_configuracion, valor) values "
                      "('nombre_planta', 'vieja');"));
  }
  // Counts over the same five tables as Sembrar; a table added to one must be added to the other,
  // and the 5 expected by the refusal tests changes with it. The configuration row has no chamber
  // id, so it is found by its value.
  size_t FilasSembradas() {
    size_t n = 0;
    for (const char* sql :
         {"select 1 from zq_camara where id_camara = 99", "select 1 from zq_panel where id = 99",
          "select 1 from zq_sensorxcamara where id_camara = 99",
          "select 1 from zq_sensorxproceso where id_camara = 99",
          "select 1 from zq_configuracion where valor = 'vieja'"}) {
      n += Tabla(sql).size();
    }
    return n;
  }
};

// Planta sin errores: every table holds exactly what the grid describes.
TEST_F(Planta, LlenaLasTablas) {
  // The seeded rows use id 99, which none of the three chambers takes, so a row left over cannot
  // be mistaken for a new one.
  Sembrar();
  Entrar(3);
  logica.Form1.txtText1[kNombrePlanta] = "Fruticola D'Agostino";
  logica.Form1.txtText1[kSegundoNombre] = "Sur – 2 € ‰";  // Windows-1252 has these
  // Ranges include both ends: temperature 5 to 7 means three sensors, ambient 20 to 20 one,
  // digital 30 to 31 two.
  PonerFila(1, {{kColNombre, "Cámara Norte"},
                {kColPuerta, "Abajo"},
                {kColMaxPallets, "12.5"},
                {kColTempInicial, "5"},
                {kColTempFinal, "7"},
                {kColAmbInicial, "20"},
                {kColAmbFinal, "20"},
                {kColDigitalInicial, "30"},
                {kColDigitalFinal, "31"},
                {kColPanel, "5"},
                {kColVentiladorDireccion, "7"},
                {kColVentiladorValor, "3"}});
  // Each range here has just one end filled, a final temperature and an initial ambient. Such a
  // range yields neither sensors nor a log line.
  PonerFila(2, {{kColNombre, "O'Higgins"},
                {kColPuerta, "Abajo'C"},
                {kColTempFinal, "9"},
                {kColAmbInicial, "10"},
                {kColTipoCamara, "PANE"}});
  // This range runs backwards, 9 to 8. Both ends are filled, so the log reports the group as
  // entered, yet no sensor row is written. The halves in X and Y are there for the rounding
  // checked below.
  PonerFila(3, {{kColNombre, "Tres"},
                {kColX, "270.5"},
                {kColY, "21.5"},
                {kColTempInicial, "9"},
                {kColTempFinal, "8"}});
  logica.cmdGuardar_Click(0);

  EXPECT_EQ(mensajes, std::vector<std::string>{});
  EXPECT_EQ(Resultado(), Log({"OK : Borrado exitoso", "OK : Configuracion exitosa",
                              "OK: Camara 1 'Cámara Norte' ingresada ------------",
                              "OK: Panel Ingresado correctamente",
                              "OK: Sensores temperaturas normales ingresadas",
                              "OK: Sensores temperaturas ambientes ingresadas",
                              "OK: Sensores temperaturas otras ingresadas",
                              "OK: Camara 2 'O'Higgins' ingresada ------------",
                              "OK: Camara 3 'Tres' ingresada ------------",
                              "OK: Sensores temperaturas normales ingresadas"}));
  EXPECT_EQ(FilasSembradas(), 0u);
  EXPECT_EQ(Tabla("select id_configuracion, valor from zq_configuracion order by rowid"),
            (Filas{{"nombre_planta", "Fruticola D'Agostino"}, {"nombre_planta2", "Sur – 2 € ‰"}}));
  // Halves round to the even neighbour: 270.5 is stored as 270 and 21.5 as 22, while the pallets
  // keep their fraction, 12.5. The names are stored with a trailing space. Chamber 2 has no panel
  // or fan cells set, and those columns read 0.
  EXPECT_EQ(Tabla("select * from zq_camara order by rowid"),
            (Filas{{"1", "Cámara Norte ", "V", "NDRA", "0", "Abajo", "30", "20", "100", "140",
                    "12.5", "5", "7", "3"},
                   {"2", "O'Higgins ", "V", "PANE", "0", "Abajo'C", "150", "20", "100", "140",
                    "100.0", "0", "0", "0"},
                   {"3", "Tres ", "V", "NDRA", "0", "", "270", "22", "100", "140", "100.0", "0",
                    "0", "0"}}));
  // Chamber 1 is the one with a panel address, so these are its rows alone, numbered with the
  // chamber's id and not with the panel address 5.
  EXPECT_EQ(Tabla("select * from zq_panel order by rowid"), Panel("1"));
  // The names restart at 1 within each group, prefix plus position. The order column goes up in
  // twos from 10 (10, 12, 14 for TEMP1 to TEMP3), and the second column is 1 for temperature and
  // ambient sensors but 2 for digital ones.
  EXPECT_EQ(Tabla("select * from zq_sensorxcamara order by rowid"),
            (Filas{{"5", "1", "1", "V", "TEMP1", "-600", "600", "10", "1", "0", "1"},
                   {"6", "1", "1", "V", "TEMP2", "-600", "600", "12", "2", "0", "1"},
                   {"7", "1", "1", "V", "TEMP3", "-600", "600", "14", "3", "0", "1"},
                   {"20", "1", "1", "V", "AMB1", "-600", "600", "10", "1", "0", "1"},
                   {"30", "2", "1", "V", "Dig_1", "-600", "600", "10", "1", "0", "1"},
                   {"31", "2", "1", "V", "Dig_2", "-600", "600", "12", "2", "0", "1"}}));
  // Processing clears this table and puts nothing back, so it ends empty although Sembrar had left
  // a row in it.
  EXPECT_EQ(Tabla("select * from zq_sensorxproceso"), Filas{});
  EXPECT_EQ(logica.Form1.PaginaDisponible[kPaginaResultado], true);
  EXPECT_EQ(logica.Form1.PaginaActual, kPaginaResultado);
  EXPECT_EQ(logica.Gateway().Conexion.Token, "") << "the token is held only while processing";
}

// Two chambers: A with a panel and two temperature sensors, B without a panel and one ambient
// sensor. Each case makes the gateway refuse something.
TEST_F(Planta, FallasDelGateway) {
  // The cases share one grid, so the log lines show how far a refusal spreads. A refused chamber
  // takes its own panel and sensors with it, a refused panel takes the sensors, and chamber B is
  // still tried afterwards. A refused deletion stops none of the insertions.
  const struct {
    const char* nombre;
    std::string rechazo;  // a trigger that makes the plant database refuse a statement
    const char* token;
    bool sinServidor;
    std::vector<std::string> lineas;
  } casos[] = {
      {"TokenEquivocado",
       "",
       kOtroToken,
       false,
       {"FALLA: No se pudo borrar", "FALLA: No se pudo configurar",
        "FALLA: Camara 1 'A' no ingresada --------", "Falla: Panel No ingresado",
        "Falla: Sensores temperaturas normales no ingresadas",
        "FALLA: Camara 2 'B' no ingresada --------",
        "Falla: Sensores temperaturas ambientes no ingresadas"}},
      {"ServidorQueNoResponde",
       "",
       kTokenPrueba,
       true,
       {"FALLA: No se pudo borrar", "FALLA: No se pudo configurar",
        "FALLA: Camara 1 'A' no ingresada --------", "Falla: Panel No ingresado",
        "Falla: Sensores temperaturas normales no ingresadas",
        "FALLA: Camara 2 'B' no ingresada --------",
        "Falla: Sensores temperaturas ambientes no ingresadas"}},
      {"BorradoRechazadoLuegoSeInserta",
       "insert into zq_panel(direccion) values (1);"
       "create trigger r before delete on zq_panel begin select raise(abort, 'no'); end",
       kTokenPrueba,
       false,
       {"FALLA: No se pudo borrar", "OK : Configuracion exitosa",
        "OK: Camara 1 'A' ingresada ------------", "OK: Panel Ingresado correctamente",
        "OK: Sensores temperaturas normales ingresadas", "OK: Camara 2 'B' ingresada ------------",
        "OK: Sensores temperaturas ambientes ingresadas"}},
      {"CamaraRechazadaArrastraSusLineas",
       "create trigger r before insert on zq_camara when new.id_camara = 1 "
       "begin select raise(abort, 'no'); end",
       kTokenPrueba,
       false,
       {"OK : Borrado exitoso", "OK : Configuracion exitosa",
        "FALLA: Camara 1 'A' no ingresada --------", "Falla: Panel No ingresado",
        "Falla: Sensores temperaturas normales no ingresadas",
        "OK: Camara 2 'B' ingresada ------------",
        "OK: Sensores temperaturas ambientes ingresadas"}},
      {"PanelRechazadoArrastraLosSensores",
       "create trigger r before insert on zq_panel begin select raise(abort, 'no'); end",
       kTokenPrueba,
       false,
       {"OK : Borrado exitoso", "OK : Configuracion exitosa",
        "OK: Camara 1 'A' ingresada ------------", "Falla: Panel No ingresado",
        "Falla: Sensores temperaturas normales no ingresadas",
        "OK: Camara 2 'B' ingresada ------------",
        "OK: Sensores temperaturas ambientes ingresadas"}},
      {"UnSensorRechazadoBastaParaElGrupo",
       "create trigger r before insert on zq_sensorxcamara when new.LecturaDirModulo = 1 "
       "begin select raise(abort, 'no'); end",
       kTokenPrueba,
       false,
       {"OK : Borrado exitoso", "OK : Configuracion exitosa",
        "OK: Camara 1 'A' ingresada ------------", "OK: Panel Ingresado correctamente",
        "Falla: Sensores temperaturas normales no ingresadas",
        "OK: Camara 2 'B' ingresada ------------",
        "OK: Sensores temperaturas ambientes ingresadas"}},
  };
  Entrar(2);
  PonerFila(1, {{kColNombre, "A"}, {kColPanel, "5"}, {kColTempInicial, "1"}, {kColTempFinal, "2"}});
  PonerFila(2, {{kColNombre, "B"}, {kColAmbInicial, "3"}, {kColAmbFinal, "3"}});
  const int puerto = gateway.Conexion.Puerto;
  // The order matters at the end: the checks after the loop read what the last case left in the
  // tables, so a new case belongs before it.
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The triggers share the name r, so the one of the previous case has to go first; otherwise it
    // would go on refusing statements, or the next "create trigger r" would fail.
    ASSERT_FALSE(base.Ejecutar("drop trigger if exists r"));
    if (!c.rechazo.empty()) {
      // The case for the refused deletion also inserts a panel row. A SQLite delete trigger fires
      // once for each row deleted, so on an empty table it would refuse nothing.
      ASSERT_FALSE(base.Ejecutar(c.rechazo));
    }
    ASSERT_TRUE(ajustes.PonerToken(c.token, nullptr));
    // Assigned in every pass, so the closed port of one case does not carry over to those after
    // it.
    gateway.Conexion.Puerto = c.sinServidor ? PuertoCerrado() : puerto;
    logica.Form1.TextResultado.clear();
    logica.cmdGuardar_Click(0);
    EXPECT_EQ(Resultado(), Log(c.lineas));
  }
  // The last case's other statements were carried out although the group read as a failure.
  EXPECT_EQ(Tabla("select LecturaDirModulo from zq_sensorxcamara order by rowid"),
            (Filas{{"2"}, {"3"}}));
  // The twelve panel rows of chamber A are there: in the last case the trigger refused a sensor,
  // after the panel had gone in.
  EXPECT_EQ(Tabla("select count(*) from zq_panel"), (Filas{{"12"}}));
}

// Refused before anything is sent: the tables keep the earlier run, the log stays empty.
TEST_F(Planta, RechazosNoEnvianNada) {
  // The values sit just past a limit. 32768 is one over the 16-bit maximum, and -32768.6 would fit
  // if its fraction were cut off, so its refusal shows that this is not done. 1e999 is too large
  // for a double and is answered as not being a number.
  const struct {
    const char* nombre;
    int fila, columna;
    std::string texto, camaras;
    bool sinToken;
    std::string mensaje;  // the start of the message
  } casos[] = {
      {"CeldaSobre16Bits", 2, kColTempInicial, "32768", "2", false,
       "Fila 2, columna 8 (Temp Inicial): \"32768\" no cabe"},
      {"CeldaBajo16Bits", 1, kColVentiladorValor, "-32768.6", "2", false,
       "Fila 1, columna 17 (Ventilador Valor): \"-32768.6\" no cabe"},
      {"PalletsInfinitos", 1, kColMaxPallets, "1e999", "2", false,
       "Fila 1, columna 7 (Max Pallets): \"1e999\" no es un numero"},
      {"MasCamarasQueFilas", 1, kColX, "30", "3", false,
       "El Numero de camaras (3) es mayor que las filas de la grilla (2)"},
      {"SinToken", 1, kColX, "30", "2", true, "No hay token del gateway"},
  };
  Sembrar();
  Entrar(2);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The changed row is put back at the end of the pass, so each refusal comes from its own cell.
    // The number of chambers needs no such step because every case sets it.
    ModeloForm1::Fila antes = logica.Form1.Grid1[c.fila];
    logica.Form1.Grid1[c.fila][c.columna] = c.texto;
    logica.Form1.txtText1[kNumeroCamaras] = c.camaras;
    // The settings file is not written again within the loop, so this case must stay last: any
    // case after it would run without a token.
    if (c.sinToken) std::filesystem::remove(carpeta / kArchivoAjustesMirafen);
    mensajes.clear();
    logica.cmdGuardar_Click(0);
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_TRUE(mensajes[0].starts_with(c.mensaje)) << mensajes[0];
    EXPECT_EQ(logica.Form1.TextResultado, "");
    EXPECT_FALSE(logica.Form1.PaginaDisponible[kPaginaResultado]);
    // All five seeded rows are still there, so the refusal came before the deletion that opens the
    // processing.
    EXPECT_EQ(FilasSembradas(), 5u);
    logica.Form1.Grid1[c.fila] = antes;
  }
}

// A text going into the statements with a character that Windows-1252 lacks would arrive as "?"
// and read as a failure although its row was written.
TEST_F(Planta, CaracteresFueraDeWindows1252NoSeEnvian) {
  // The common end of the messages; each case gives the part before it, down to the code point.
  // The code point matters for a character that cannot be seen, such as U+200B, and U+1F600 shows
  // that a character outside the 16-bit range is reported as one.
  constexpr const char* kNoCabe = ", que Windows-1252 no puede llevar. No se envio nada.";
  const struct {
    const char* nombre;
    int campo;  // a field of page "Inicio", or -1 for the cell
    int fila, columna;
    std::string texto, mensaje;
  } casos[] = {
      {"NombreCamara", -1, 2, kColNombre, "Cámara ✓",
       "Fila 2, columna 1 (Nombre Camara): \"Cámara ✓\" tiene el caracter \"✓\" (U+2713)"},
      {"Puerta", -1, 1, kColPuerta, "Abajo→",
       "Fila 1, columna 2 (Posicion Puerta): \"Abajo→\" tiene el caracter \"→\" (U+2192)"},
      {"TipoInvisible", -1, 1, kColTipoCamara, "NDRA\u200B",
       "Fila 1, columna 14 (Tipo Camara): \"NDRA\u200B\" tiene el caracter \"\u200B\" (U+200B)"},
      {"NombrePlanta", kNombrePlanta, 0, 0, "Frutícola 😀",
       "Nombre de la Planta: \"Frutícola 😀\" tiene el caracter \"😀\" (U+1F600)"},
      {"Prefijo", kPrefijoDigital, 0, 0, "Dig_ő",
       "Prefijo Digital: \"Dig_ő\" tiene el caracter \"ő\" (U+0151)"},
  };
  Sembrar();
  Entrar(2);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Copies the whole model, since a case may change either a field or a cell, and restores it
    // after the pass.
    const ModeloForm1 antes = logica.Form1;
    if (c.campo >= 0) {
      logica.Form1.txtText1[c.campo] = c.texto;
    } else {
      logica.Form1.Grid1[c.fila][c.columna] = c.texto;
    }
    mensajes.clear();
    logica.cmdGuardar_Click(0);
    EXPECT_EQ(mensajes, std::vector<std::string>{c.mensaje + kNoCabe});
    EXPECT_EQ(logica.Form1.TextResultado, "");
    EXPECT_EQ(FilasSembradas(), 5u);
    logica.Form1 = antes;
  }
  // A row beyond "Numero de camaras" is not sent, so it is not looked at.
  logica.Form1.txtText1[kNumeroCamaras] = "1";
  // With two chambers this name would be refused, as in the first case above. With one, the
  // processing goes through: it clears the seeded chamber 99 and inserts chamber 1, which leaves a
  // count of 1.
  logica.Form1.Grid1[2][kColNombre] = "✓";
  logica.cmdGuardar_Click(0);
  EXPECT_EQ(Tabla("select count(*) from zq_camara"), (Filas{{"1"}}));
}

// Each apostrophe within a value is doubled while the quotes around the value stay single: the
// door "'" becomes '''' and the type "N'" becomes 'N'''. Cells left unset come out as 0 in the
// number columns. The texts are compared whole, so even a change of spacing in a statement needs
// one here.
TEST(TablasPlanta, ApostrofesDobladosSoloDentroDeLosTextos) {
  ModeloForm1::Fila fila;
  fila[kColNombre] = "D'Ag'";
  fila[kColPuerta] = "'";
  fila[kColTipoCamara] = "N'";
  fila[kColMaxPallets] = "0.25";
  fila[kColX] = "-3";
  EXPECT_EQ(SqlCamara(4, fila),
            "insert into zq_camara(id_camara, nombre_camara, estado_actual, tipo_camara, "
            "proceso_actual, posicion_puerta, x, y, w, h, maxpallet,panel_direccion,"
            "rotacion_direccion,rotacion_valor) values  (4,'D''Ag'' ','V','N''',0,'''',-3,0,0,0,"
            "0.25,0,0,0);");
  // The last two arguments, 10 and 1, land after the fixed limits -600 and 600, as order and
  // position.
  EXPECT_EQ(SqlSensor(5, 1, 4, "T'1", 10, 1),
            "insert into zq_sensorxcamara (LecturaDirModulo, LecturaDirTipo, id_camara, "
            "id_status, Nombre_modulo, limite_minimo, limite_maximo ,orden, Posicion, "
            "tipo_escala, solo_lectura) values (5,1,4,'V','T''1',-600,600,10,1,0,1)");
}

}  // namespace
}  // namespace zunel::prueba
