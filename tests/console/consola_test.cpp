// pravik's console logic on the real engine, store and settings file: start-up, save, login,
// menus, options, module view, AutoScan and manual creation.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/console/consola_en_planta.h"
#include "tests/support/sincrono.h"
#include "tests/support/tramas_prueba.h"

namespace zunel {
namespace {

using Consola = prueba::ConsolaEnPlanta;

// A new installation: no pravik.ini. It starts on the embedded database at once, made with its
// tables, and keeps that in a new pravik.ini; every other setting has its default.
TEST_F(Consola, AFirstStartOnAnEmptyFolderRunsOnTheEmbeddedDatabase) {
  Iniciar();
  EXPECT_FALSE(controles.Check1 || controles.Check2 || controles.chkGrabarEn ||
               controles.chkNoGenera || base.almacen.controles.CheckSAF);
  EXPECT_FALSE(motor.controles.Timer1Habilitado);
  EXPECT_FALSE(controles.Minimizada);
  EXPECT_EQ(base.almacen.estado.DiferenciaMinima, 40);
  EXPECT_EQ(motor.controles.Textcom, (std::array<std::string, kLineas>{"1"}));
  EXPECT_EQ(motor.controles.Textcomcfg[0], "9600,N,8,1");
  EXPECT_EQ(base.almacen.controles.txtProvider, "SQLite");
  EXPECT_EQ(base.almacen.controles.Textdbbase, "nodera.db");
  EXPECT_EQ(base.almacen.estado.EstadoConexion, 1);
  EXPECT_EQ(Contar("intento"), 0);  // the first attempt opened it
  EXPECT_EQ(Contar("Instalacion nueva: se usa la base embebida nodera.db"), 1);
  EXPECT_TRUE(std::filesystem::exists(carpeta / "nodera.db"));
  EXPECT_EQ(ajustes.Leer("dbprovider"), "SQLite");
  EXPECT_EQ(ajustes.Leer("dbbase"), "nodera.db");
  EXPECT_EQ(controles.Caption, "Zunel VEX");
  EXPECT_EQ(titulos, (std::vector<std::string>{"Zunel VEX"}));
  EXPECT_EQ(controles.lblVersion, "1.3 rev.47 Corriendo en PLANTA1 (Diciembre 2011)");
  EXPECT_TRUE(ui.mensajes.empty());
  ASSERT_EQ(fechas.size(), 1u);
}

// An existing pravik.ini is read as before: without database keys, the SQL Server defaults,
// which are not on this machine, fail five times.
TEST_F(Consola, AnExistingSettingsFileWithoutDatabaseKeysKeepsTheServerDefaults) {
  Ini("lectura_inicio=0\n");
  Iniciar();
  EXPECT_EQ(base.almacen.controles.Textdbserver, "sa;kpw912;(local)\\SQLExpress");
  EXPECT_EQ(base.almacen.controles.txtProvider, "SQLNCLI10");
  EXPECT_EQ(Contar("(intento 5 de 5 )"), 1);
  EXPECT_TRUE(ui.mensajes.empty());                     // no box while start-up retries
  EXPECT_EQ(ajustes.Leer("dbprovider"), std::nullopt);  // nothing is written before a save
}

TEST_F(Consola, AScaleWhoseFactorIsNoNumberIsLoggedAndScalesNothing) {
  Ini(Planta());
  carpeta.Escribir("escalas.txt", "PRES,0.5,0,100\nTEMP,abc,0,100\n");
  Iniciar();
  EXPECT_EQ(Contar("escalas.txt, linea 2: el factor no es un numero; la linea no se usa"), 1);
  EXPECT_EQ(motor.escalas.UltimaEscala, 0);
  EXPECT_EQ(motor.escalas.Escalas[0].EscalaNombre, "PRES");
}

TEST_F(Consola, TheDatabaseReachedAtTheSecondAttemptWarnsOnce) {
  Ini(Planta() + "lectura_inicio=1\n");
  base.Sql("update ZUNELULTIMAFECHA set UltimaFechaDia = 0");
  ajustes.Escribir("dbbase", "aun-no/nodera.db");
  linea0.Cerrar();
  consola.Iniciar();
  // Nothing is tried inside the load: the window shows first.
  EXPECT_EQ(Contar("reintentare"), 0);
  ASSERT_TRUE(prueba::CorrerHasta([&] { return Contar("reintentare") == 1; }));
  // The first attempt failed and the window goes on: the rest of the start-up waits for the next.
  ASSERT_TRUE(consola.IniciandoAun());
  EXPECT_EQ(motor.controles.TextTiempo, "Conectando con la base de datos (intento 1 de 5)");
  EXPECT_FALSE(motor.controles.Timer1Habilitado);  // reading starts once the database is tried
  EXPECT_FALSE(linea0.EstaAbierta());
  EXPECT_TRUE(fechas.empty());
  std::filesystem::create_directories(carpeta / "aun-no");
  ASSERT_TRUE(prueba::CorrerHasta([&] { return !consola.IniciandoAun(); }));
  EXPECT_EQ(base.almacen.estado.EstadoConexion, 1);
  EXPECT_TRUE(motor.controles.Timer1Habilitado);
  EXPECT_EQ(Contar("reintentare en 3 segundos mas. (intento 1 de 5 )"), 1);
  EXPECT_EQ(Contar("reintentare"), 1);
  EXPECT_TRUE(ui.mensajes.empty());
  EXPECT_EQ(motor.controles.TextTiempo, "");
  EXPECT_EQ(fechas.size(), 1u);
  EXPECT_TRUE(linea0.EstaAbierta());
  EXPECT_TRUE(linea1.EstaAbierta());
}

TEST_F(Consola, ClosingWhileTheDatabaseIsRetriedEndsTheStartUp) {
  Ini(Planta() + "lectura_inicio=1\n");
  ajustes.Escribir("dbbase", "aun-no/nodera.db");
  linea0.Cerrar();
  consola.Iniciar();
  ASSERT_TRUE(prueba::CorrerHasta([&] { return Contar("reintentare") == 1; }));
  ASSERT_TRUE(consola.IniciandoAun());
  consola.MenuSalir();
  std::filesystem::create_directories(carpeta / "aun-no");
  // No alarm is left for another attempt to come from.
  ASSERT_TRUE(prueba::CorrerHasta([&] { return reloj.Pendientes() == 0; }));
  EXPECT_FALSE(consola.IniciandoAun());
  EXPECT_EQ(Contar("reintentare"), 1);
  EXPECT_NE(base.almacen.estado.EstadoConexion, 1);
  EXPECT_FALSE(motor.controles.Timer1Habilitado);
  EXPECT_FALSE(linea0.EstaAbierta());
  EXPECT_TRUE(fechas.empty());
}

TEST_F(Consola, UnreadableSettingsRunOnTheirDefaultsAndAreReported) {
  // A folder where the file should be cannot be read, whoever runs the program.
  std::filesystem::create_directory(carpeta / "pravik.ini");
  Iniciar();
  EXPECT_EQ(base.almacen.estado.DiferenciaMinima, 40);
  EXPECT_EQ(Contar("pravik.ini no se pudo leer: "), 1);
  EXPECT_EQ(Contar("; se usan los valores por omision"), 1);
  // The same fault is not repeated for every setting: it would bury the report.
  EXPECT_LE(Contar("Error leyendo "), 1);
}

TEST_F(Consola, LoginOpensTheGuardedPanels) {
  Ini(Planta());
  Iniciar();
  consola.MenuBaseDatos();
  EXPECT_TRUE(controles.FramedbVisible && controles.FrameLoginVisible && !controles.Frame6Visible);
  consola.MenuLectura();
  EXPECT_TRUE(controles.Frame6Visible && !controles.FrameLoginVisible);
  EXPECT_EQ(consola.PanelActual, 1);

  struct Caso {
    const char *usuario, *clave;
    bool entra;
  } casos[] = {{"Admin", "kpw912", false},
               {"admin", "KPW912", false},
               {"admin", "", false},
               {"admin", "kpw912", true}};
  consola.MenuModulo();
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.usuario) + "/" + c.clave);
    ui.mensajes.clear();
    controles.txtusuario = c.usuario;
    controles.txtpassword = c.clave;
    consola.Login();
    EXPECT_EQ(consola.UsuarioActual, c.entra ? "admin" : "");
    EXPECT_EQ(ui.mensajes.size(), c.entra ? 0u : 1u);
    EXPECT_EQ(controles.FrameLoginVisible, !c.entra);
    EXPECT_EQ(controles.txtpassword, c.clave);  // the boxes keep their texts
  }
  EXPECT_EQ(controles.Caption, "Zunel VEX (admin)");
  EXPECT_EQ(titulos.back(), "Zunel VEX (admin)");
  consola.MenuBaseDatos();
  EXPECT_FALSE(controles.FrameLoginVisible);
  EXPECT_EQ(consola.PanelActual, 2);
}

TEST_F(Consola, OptionControlsActAtOnce) {
  Ini(Planta());
  Iniciar();
  auto& desde = motor.estado.ValorFalsoDesde;
  EXPECT_EQ(desde, 9999);
  controles.Check4 = true;
  consola.ClickOpcion(Opcion::Check4);
  EXPECT_EQ(desde, 9999);  // switching it on changes nothing by itself
  struct Caso {
    const char* texto;
    int16_t desde;
  } falsos[] = {{"200", 200}, {"", 999}, {"  ", 999}, {"12abc", 12}, {"99999", 999}};
  for (const auto& c : falsos) {
    controles.Textfalso = c.texto;
    consola.CambioTextfalso();
    EXPECT_EQ(desde, c.desde) << c.texto;
  }
  controles.Textfalso = "200";
  consola.CambioTextfalso();
  controles.Check4 = false;
  consola.ClickOpcion(Opcion::Check4);
  EXPECT_EQ(controles.Textfalso, "");
  EXPECT_EQ(desde, 999);

  struct Diferencia {
    const char* texto;
    int16_t minima;
  } diferencias[] = {{"0.3", 10}, {"0.5", 10}, {"4", 40},       {"2.25", 22},
                     {"", 10},    {"2,5", 20}, {"99999", 32767}};
  for (const auto& c : diferencias) {
    controles.Txtdiferencia = c.texto;
    consola.CambioTxtdiferencia();
    EXPECT_EQ(base.almacen.estado.DiferenciaMinima, c.minima) << c.texto;
  }

  controles.chkAvisarCada = controles.chkNoGenera = controles.chkSoloEmergencia =
      controles.chkGenerarC = true;
  for (auto o :
       {Opcion::chkAvisarCada, Opcion::chkNoGenera, Opcion::chkSoloEmergencia, Opcion::chkGenerarC})
    consola.ClickOpcion(o);
  EXPECT_TRUE(motor.puertos.Estado.AvisarCadaDesconexion);
  EXPECT_TRUE(motor.estado.NoGeneraCRC);
  EXPECT_TRUE(motor.registro.SoloEmergencia);
  EXPECT_TRUE(motor.registro.GenerarLog());
  controles.chkGenerarC = false;
  consola.ClickOpcion(Opcion::chkGenerarC);
  EXPECT_FALSE(motor.registro.GenerarLog());
}

TEST_F(Consola, EachPanelSavesItsOwnSettings) {
  Ini(Planta());
  Iniciar();
  controles.Check1 = controles.Check2 = controles.chkNoGenera = true;
  controles.Txtdiferencia = " 3,5";
  controles.txtEsperaModulo = "6";
  consola.PanelActual = 1;
  consola.Command1();
  struct Clave {
    const char *clave, *valor;
  } claves[] = {{"lectura_inicio", "1"},     {"Archivo_SAF", "0"}, {"minimizado_inicio", "1"},
                {"msaccess", "0"},           {"nocrc", "1"},       {"diferencia", " 3,5"},
                {"espera_modulo_caido", "6"}};
  for (const auto& c : claves) EXPECT_EQ(ajustes.Leer(c.clave), c.valor) << c.clave;
  EXPECT_EQ(motor.ciclo.EsperaModuloCaido, 6);  // in use at once
  EXPECT_TRUE(motor.controles.Timer1Habilitado);
  EXPECT_TRUE(controles.Minimizada && controles.BandejaVisible);
  EXPECT_TRUE(motor.estado.NoGeneraCRC);

  base.almacen.controles.Textdbserver = "operador;s3creta;servidor\\SQLExpress";
  Entrar();
  consola.PanelActual = 2;
  consola.Command1();
  const std::string ini = carpeta.Leer("pravik.ini");
  EXPECT_EQ(ini.find("s3creta"), std::string::npos);
  EXPECT_NE(ini.find("dbserver=operador;enc:"), std::string::npos);
  std::optional<ErrorAjustes> error;
  EXPECT_EQ(registro.GetRegString("pravik", "Configuracion", "dbserver", "", error),
            "operador;s3creta;servidor\\SQLExpress");
  EXPECT_EQ(base.almacen.estado.EstadoConexion, 1);  // reconnected with what was saved
}

TEST_F(Consola, TheModulePanelRebuildsThePointTableFromTheGrid) {
  Ini(Planta());
  Iniciar();
  auto& g = controles.grilla;
  g.Vaciar();
  struct Fila {
    int fila;
    const char *direccion, *tipo, *valor;
  } filas[] = {{1, "5", "Analogo", "215"},       {2, "9", "Ninguno", "1"},
               {3, "7", "Digital", "1"},         {4, "8", "", "0"},
               {5, "12", "Estado Analogo", "3"}, {6, "13.5", "Analogo sin CRC", "x"},
               {7, "99999", "257", "-4"},        {192, "44", "Analogo", "1"}};
  for (const auto& f : filas) {
    g.Fijar(f.fila, 1, f.direccion);
    g.Fijar(f.fila, 2, f.tipo);
    g.Fijar(f.fila, 3, f.valor);
  }
  motor.controles.Textcom[1] = "";
  Entrar();
  consola.PanelActual = 3;
  consola.Command1();
  ASSERT_EQ(motor.tabla.NumLecturas, 5);
  std::vector<std::string> puntos;
  for (int i = 0; i < 5; ++i) {
    const auto& p = motor.tabla.Lecturas[i];
    puntos.push_back(std::to_string(p.DirModulo) + "/" + std::to_string(p.DirTipo) + "/" +
                     std::to_string(p.Valor));
  }
  EXPECT_EQ(puntos, (std::vector<std::string>{"5/1/215", "7/2/1", "12/0/3", "14/3/0", "0/257/-4"}));
  EXPECT_EQ(ajustes.Leer("com2"), "");
  EXPECT_EQ(base.Filas("select * from ZUNELLECTURAS", {"LecturaDirModulo"}).size(), 5u);

  consola.VistaModulo();
  EXPECT_EQ(Celda(3, 2), "Desconocido");
  EXPECT_EQ(Celda(4, 2), "Analogo sin CRC");
  EXPECT_EQ(Celda(6, 1), "");
}

// Points made in pravik and saved are read again after a restart: on the embedded database the
// save gives each one its sensor row, and never changes a row that is there.
TEST_F(Consola, PointsSavedInTheModulePanelSurviveARestart) {
  Ini(Planta());
  base.Sensor(5, 1, "CAMARA 1 AMBIENTE");
  Iniciar();
  Entrar();
  controles.grilla.Vaciar();
  const char* filas[][2] = {{"5", "Analogo"}, {"7", "Analogo"}, {"253", "Digital"}};
  for (int f = 0; f < 3; ++f) {
    controles.grilla.Fijar(f + 1, 1, filas[f][0]);
    controles.grilla.Fijar(f + 1, 2, filas[f][1]);
  }
  consola.PanelActual = 3;
  consola.Command1();
  EXPECT_EQ(base.Filas("select * from zq_sensorxcamara order by LecturaDirTipo, LecturaDirModulo",
                       {"LecturaDirModulo", "LecturaDirTipo", "id_camara", "Nombre_modulo"}),
            (std::vector<std::string>{"5,1,NULL,CAMARA 1 AMBIENTE", "7,1,0,Analogo 7",
                                      "253,2,0,Digital 253"}));
  EXPECT_TRUE(ui.mensajes.empty());
  EXPECT_EQ(Contar("no tiene fila en zq_sensorxcamara"), 0);

  // The next start loads all three.
  motor.tabla.NumLecturas = 0;
  base.almacen.conexionBase.ConectarBaseDatos();
  EXPECT_EQ(motor.tabla.NumLecturas, 3);
}

// The module grid's "Valor" follows the readings while its panel is on show; a row the operator
// changed keeps what was typed.
TEST_F(Consola, TheModuleGridFollowsTheReadingsWhileOnShow) {
  Ini(Planta() + "lectura_inicio=1\n");
  base.Sensor(5, 1, "S5");
  base.Sensor(6, 1, "S6");
  planta.AgregarAnalogico(0, 5, 215);
  planta.AgregarAnalogico(0, 6, 180);
  Iniciar();
  Entrar();
  consola.MenuModulo();
  ASSERT_TRUE(controles.Frame5Visible);
  controles.grilla.Fijar(2, 1, "60");  // the operator's own edit of the second row
  // Timer1's ticks until `listo`.
  auto Ticks = [&](const std::function<bool()>& listo) {
    return prueba::CorrerHasta([&] {
      consola.TickTimer1();
      return listo();
    });
  };
  ASSERT_TRUE(Ticks([&] { return controles.grilla.Texto(1, 3) == "215"; }));
  planta.AgregarAnalogico(0, 5, 216);
  planta.AgregarAnalogico(0, 6, 181);
  ASSERT_TRUE(Ticks([&] {
    return motor.tabla.Lecturas[0].Valor == 216 && motor.tabla.Lecturas[1].Valor == 181;
  }));
  consola.TickTimer1();
  EXPECT_EQ(controles.grilla.Texto(1, 3), "216");
  EXPECT_EQ(controles.grilla.Texto(2, 1), "60");
  EXPECT_NE(controles.grilla.Texto(2, 3), "181");
  // Off show, the grid is left alone.
  consola.MenuLectura();
  planta.AgregarAnalogico(0, 5, 217);
  ASSERT_TRUE(Ticks([&] { return motor.tabla.Lecturas[0].Valor == 217; }));
  EXPECT_EQ(controles.grilla.Texto(1, 3), "216");
}

TEST_F(Consola, TheTrendFollowsThePointsThroughAModulePanelSave) {
  Ini(Planta());
  Iniciar();
  Entrar();  // the module panel saves only after the login
  planta.AgregarAnalogico(0, 5, 215);
  planta.AgregarAnalogico(0, 7, 180);
  auto Guardar = [&](std::vector<const char*> direcciones) {
    controles.grilla.Vaciar();
    for (size_t f = 0; f < direcciones.size(); ++f) {
      controles.grilla.Fijar(static_cast<int>(f) + 1, 1, direcciones[f]);
      controles.grilla.Fijar(static_cast<int>(f) + 1, 2, "Analogo");
    }
    consola.PanelActual = 3;
    consola.Command1();
  };
  auto& historia = motor.historia;
  auto Valores = [&](int i) {
    std::vector<int16_t> v;
    for (int r : historia.Ciclos(0)) v.push_back(historia.ValorCiclo(i, r));
    return v;
  };
  Guardar({"5", "7"});
  prueba::CorrerCiclo(motor);
  prueba::CorrerCiclo(motor);
  ASSERT_EQ(historia.NumPuntos(), 2);
  EXPECT_EQ(Valores(1), (std::vector<int16_t>{180, 180}));

  // Seen at once, before any cycle: 5 removed, 7 kept with its past, 11 new and empty.
  Guardar({"7", "11"});
  ASSERT_EQ(historia.NumPuntos(), 2);
  EXPECT_EQ(historia.Clave(0), (ClavePunto{7, 1}));
  EXPECT_EQ(Valores(0), (std::vector<int16_t>{180, 180}));
  EXPECT_EQ(Valores(1), (std::vector<int16_t>{kSinLectura, kSinLectura}));
  prueba::CorrerCiclo(motor);
  EXPECT_EQ(Valores(0), (std::vector<int16_t>{180, 180, 180}));
  EXPECT_EQ(Valores(1).back(), kSinLectura);  // nothing answers at 11
}

TEST_F(Consola, TheModuleViewFillsAtMostTheGrid) {
  motor.tabla.NumLecturas = 600;
  for (int i = 0; i < 600; ++i)
    motor.tabla.Lecturas[i] = Lectura{int16_t(i), 1, int16_t(i * 2), 0, ""};
  consola.VistaModulo();
  EXPECT_EQ(Celda(499, 1), "498");
  EXPECT_EQ(Celda(499, 3), "996");
  motor.tabla.NumLecturas = 0;
  consola.VistaModulo();
  EXPECT_EQ(Celda(1, 1), "");
}

class Escaneo : public Consola {
 protected:
  Escaneo() { baudios = 115200; }
  // AutoScan's probes, run until its bar is back at 0 after moving.
  void TerminarAutoScan() {
    bool avanzo = false;
    ASSERT_TRUE(prueba::CorrerHasta([&] {
      avanzo = avanzo || controles.ProgressAutoScanValor != 0;
      return avanzo && controles.ProgressAutoScanValor == 0;
    }));
  }
  // Manual creation's probes, run until the addresses listed are `esperadas`.
  void Proceder(const std::vector<std::string>& esperadas) {
    consola.Procede();
    EXPECT_TRUE(prueba::CorrerHasta([&] { return Direcciones() == esperadas; }));
    // Whatever a probe too many would add.
    prueba::CorrerPendientes();
  }
  std::vector<std::string> Direcciones() {
    std::vector<std::string> d;
    for (int f = 1; f < controles.grilla.Filas() && !Celda(f, 1).empty(); ++f)
      d.push_back(Celda(f, 1));
    return d;
  }
};

TEST_F(Escaneo, AutoScanListsWhatAnswersEachProbe) {
  planta.ResponderAusentes(0, true);
  planta.ResponderAusentes(1, true);
  planta.AgregarAnalogico(0, 5, 215);
  planta.AgregarDigital(1, 1, 1);  // 251
  planta.FijarFalla(1, 1, simplanta::Falla::Excepcion);
  planta.AgregarDigital(0, 8, 0);  // digital only: the analog probe fails on its status
  planta.FijarRegistro(0, 8, 256, 10);
  planta.FijarRegistro(0, 8, 257, 3);
  planta.FijarFalla(1, 1, simplanta::Falla::Ninguna);
  planta.FijarRegistro(1, 1, 256, 10);
  planta.FijarRegistro(1, 1, 257, 3);
  controles.grilla.Fijar(1, 1, "77");
  consola.AutoScan();
  // The scan runs on the event loop: the click returns with the grid emptied and nothing probed.
  EXPECT_EQ(Celda(1, 1), "");
  ASSERT_TRUE(prueba::CorrerHasta([&] { return controles.ProgressAutoScanValor >= 100; }));
  // A second click while it probes neither empties the grid nor starts again.
  consola.AutoScan();
  EXPECT_EQ(Celda(1, 1), "5");
  EXPECT_GE(controles.ProgressAutoScanValor, 100);
  TerminarAutoScan();
  std::vector<std::string> filas;
  for (int f = 1; !Celda(f, 1).empty(); ++f)
    filas.push_back(Celda(f, 1) + " " + Celda(f, 2) + " " + Celda(f, 3));
  EXPECT_EQ(filas, (std::vector<std::string>{"5 Analogo 215", "8 Digital 0", "251 Digital 1"}));
  // Each address probed once per pass.
  const auto tramas = planta.Tramas(0);
  EXPECT_EQ(std::count(tramas.begin(), tramas.end(), prueba::ConCrc({5, 3, 1, 0, 0, 1})), 1);
}

TEST_F(Escaneo, ManualCreationFillsTheRangeAfterTheListedPoints) {
  planta.ResponderAusentes(0, true);
  planta.AgregarAnalogico(0, 2, 120);
  struct Caso {
    const char* nombre;
    std::vector<std::string> antes;
    const char *desde, *hasta;
    bool borrar;
    std::vector<std::string> despues;
  } casos[] = {
      {"empty grid", {}, "1", "6", false, {"1", "2", "3", "4", "5", "6"}},
      {"analog 3 and 4 listed", {"3", "4"}, "1", "6", false, {"3", "4", "1", "2", "5", "6"}},
      {"cleared first", {"3", "4"}, "1", "2", true, {"1", "2"}},
      {"range upside down", {"3"}, "6", "1", false, {"3"}},
      {"no number", {"3"}, "abc", "6", false, {"3"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    controles.grilla.Vaciar();
    for (size_t i = 0; i < c.antes.size(); ++i) {
      controles.grilla.Fijar(int(i) + 1, 1, c.antes[i]);
      controles.grilla.Fijar(int(i) + 1, 2, "Analogo");
    }
    controles.txtDesde = c.desde;
    controles.txthasta = c.hasta;
    controles.chkBorraAnteriores = c.borrar;
    Proceder(c.despues);
    EXPECT_EQ(Direcciones(), c.despues);
    if (c.antes.empty() && !c.borrar) {
      EXPECT_EQ(Celda(2, 3), "120");  // the probe's value
      EXPECT_EQ(Celda(1, 3), "-555");
    }
  }
}

// Start-up reads lectura_agrupada, the scan and the manual creation read through it, and a
// save of the reading panel stores it and asks the refusing modules again.
TEST_F(Escaneo, TheGroupedReadingComesFromItsSettingAndServesTheProbesToo) {
  planta.AgregarAnalogico(0, 5, 215);
  planta.AgregarAnalogico(1, 2, 130);  // 252
  planta.SoloUnRegistro(1, 2);
  planta.ResponderAusentes(0, true);
  planta.ResponderAusentes(1, true);
  Ini(Planta() + "lectura_agrupada=1\n");
  Iniciar();
  EXPECT_TRUE(controles.chkLecturaAgrupada);
  EXPECT_TRUE(motor.lector.LecturaAgrupada());

  planta.OlvidarTramas();
  consola.AutoScan();
  TerminarAutoScan();
  std::vector<std::string> filas;
  for (int f = 1; !Celda(f, 1).empty(); ++f) filas.push_back(Celda(f, 1) + " " + Celda(f, 3));
  EXPECT_EQ(filas, (std::vector<std::string>{"5 215", "252 130"}));
  // Module 5 answered its analog probe in one request.
  const auto tramas = planta.Tramas(0);
  EXPECT_EQ(std::count(tramas.begin(), tramas.end(), prueba::ConCrc({5, 3, 1, 0, 0, 2})), 1);
  EXPECT_EQ(std::count(tramas.begin(), tramas.end(), prueba::ConCrc({5, 3, 1, 0, 0, 1})), 0);
  EXPECT_EQ(Contar("Modulo 252 no admite lectura agrupada"), 1);

  controles.grilla.Vaciar();
  controles.txtDesde = controles.txthasta = "252";
  Proceder({"252"});
  EXPECT_EQ(Celda(1, 3), "130");
  EXPECT_EQ(Contar("Modulo 252 no admite lectura agrupada"), 1);

  consola.PanelActual = 1;
  consola.Command1();  // a save asks again
  EXPECT_EQ(ajustes.Leer("lectura_agrupada"), "1");
  controles.grilla.Vaciar();
  Proceder({"252"});
  EXPECT_EQ(Contar("Modulo 252 no admite lectura agrupada"), 2);

  controles.chkLecturaAgrupada = false;
  consola.Command1();
  EXPECT_EQ(ajustes.Leer("lectura_agrupada"), "0");
  EXPECT_FALSE(motor.lector.LecturaAgrupada());
}

TEST_F(Escaneo, ManualCreationStopsWhenTheGridIsFull) {
  for (int f = 1; f < controles.grilla.Filas(); ++f)
    controles.grilla.Fijar(f, 1, std::to_string(f + 1000));
  controles.grilla.Fijar(controles.grilla.Filas() - 1, 1, "");
  controles.txtDesde = "1";
  controles.txthasta = "250";
  planta.OlvidarTramas();
  consola.Procede();
  ASSERT_TRUE(prueba::CorrerHasta([&] { return Celda(controles.grilla.Filas() - 1, 1) == "1"; }));
  prueba::CorrerPendientes();
  EXPECT_LE(planta.Tramas(0).size(), 4u);  // one address probed, no more
}

TEST_F(Consola, TheTrayHidesAndRestoresTheWindow) {
  consola.VentanaMinimizada();
  EXPECT_TRUE(controles.BandejaVisible);
  consola.ClickBandeja(2);
  EXPECT_TRUE(consola.MenuProgramaPedido);
  consola.ClickBandeja(1);
  EXPECT_FALSE(controles.Minimizada || controles.BandejaVisible);
  consola.MenuSalir();
  EXPECT_TRUE(controles.Terminar);
}

TEST_F(Consola, TheReplyWindowsComeFromTheSettingsAndABadTextKeepsTheDefault) {
  motor.registro.SoloEmergencia = true;  // only urgent entries reach the log
  Ini(Planta() + "ventana_lectura= 150\nventana_escritura=2001\n");
  Iniciar();
  EXPECT_EQ(motor.maestro.VentanaLectura().count(), 150);
  EXPECT_EQ(motor.maestro.VentanaEscritura().count(), 170);
  EXPECT_EQ(Contar("ventana_escritura \"2001\" no es un numero entero de ms entre 20 y 2000: se "
                   "usa 170"),
            1);
  // A reply 100 ms after its request now lands inside the window.
  planta.AgregarAnalogico(0, 5, 215);
  planta.FijarFalla(0, 5, simplanta::Falla::Lenta);
  EXPECT_EQ(prueba::LeerRegistro(motor.maestro, 5, 256, 1), 215);

  // The module panel's save reads them again.
  Entrar();
  ajustes.Escribir("ventana_lectura", "70,5");
  ajustes.Escribir("ventana_escritura", "400");
  consola.PanelActual = 3;
  consola.Command1();
  EXPECT_EQ(motor.maestro.VentanaLectura().count(), 70);
  EXPECT_EQ(motor.maestro.VentanaEscritura().count(), 400);
  EXPECT_EQ(Contar("ventana_lectura \"70,5\" no es un numero entero"), 1);
}

TEST_F(Consola, EachTimingSettingIsReadAtStartUpAndABadTextKeepsItsDefault) {
  motor.registro.SoloEmergencia = true;
  struct Caso {
    const char *clave, *texto;
    int usado;
    const char* aviso;  // "": none
  } casos[] = {
      {"ventana_lectura", " 150 ", 150, ""},
      {"ventana_escritura", "2001", 170,
       "ventana_escritura \"2001\" no es un numero entero de ms entre 20 y 2000: se usa 170"},
      {"ventana_tardia", "5000", 5000, ""},
      {"ventana_tardia", "99", 500,
       "ventana_tardia \"99\" no es un numero entero de ms entre 100 y 5000: se usa 500"},
      {"ventana_tardia", "1,5", 500,
       "ventana_tardia \"1,5\" no es un numero entero de ms entre 100 y 5000: se usa 500"},
      {"ventana_red", "10000", 10000, ""},
      {"ventana_red", "19", 500,
       "ventana_red \"19\" no es un numero entero de ms entre 20 y 10000: se usa 500"},
      {"espera_modulo_caido", "1000", 1000, ""},
      {"espera_modulo_caido", "", 0,
       "espera_modulo_caido \"\" no es un numero entero entre 0 y 1000: se usa 0"},
      {"espera_modulo_caido", "1001", 0,
       "espera_modulo_caido \"1001\" no es un numero entero entre 0 y 1000: se usa 0"},
  };
  auto Usado = [&](const std::string& clave) -> int {
    if (clave == "ventana_lectura") return static_cast<int>(motor.maestro.VentanaLectura().count());
    if (clave == "ventana_escritura")
      return static_cast<int>(motor.maestro.VentanaEscritura().count());
    if (clave == "ventana_red") return static_cast<int>(motor.maestro.VentanaRed().count());
    if (clave == "ventana_tardia") {
      // Both lines take it.
      EXPECT_EQ(motor.maestro.Linea(1).VentanaTardia(), motor.maestro.Linea(0).VentanaTardia());
      return static_cast<int>(motor.maestro.Linea(0).VentanaTardia().count());
    }
    return motor.ciclo.EsperaModuloCaido;
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.clave) + "=" + c.texto);
    Ini(Planta() + c.clave + "=" + c.texto + "\n");
    motor.controles.TextDebug.clear();
    Iniciar();
    EXPECT_EQ(Usado(c.clave), c.usado);
    EXPECT_EQ(Contar("no es un numero entero"), *c.aviso ? 1 : 0) << motor.controles.TextDebug;
    if (*c.aviso) {
      EXPECT_EQ(Contar(c.aviso), 1);
    }
  }
  // The reading panel shows the back-off in use.
  EXPECT_EQ(controles.txtEsperaModulo, "0");
}

// Lines 3 to 8 have no field: pravik.ini sets them, read at start-up and again at the module
// panel's save, which writes only the two lines of its fields.
TEST_F(Consola, LinesThreeToEightComeFromTheSettings) {
  Ini(Planta() + "com3=rtu+tcp://127.0.0.1:4001\ncom3cfg=19200,E,8,1\ncom8=tcp://gw8\n");
  Iniciar();
  EXPECT_EQ(motor.controles.Textcom[2], "rtu+tcp://127.0.0.1:4001");
  EXPECT_EQ(motor.controles.Textcomcfg[2], "19200,E,8,1");
  EXPECT_EQ(motor.controles.Textcom[7], "tcp://gw8");
  EXPECT_EQ(motor.controles.Textcomcfg[7], "9600,N,8,1");
  for (int l : {3, 4, 5, 6}) EXPECT_EQ(motor.controles.Textcom[l], "") << l;

  Entrar();
  ajustes.Escribir("com5", "/dev/ttyUSB4");
  motor.controles.Textcom[2] = "cambiado en la ventana";
  consola.PanelActual = 3;
  consola.Command1();
  EXPECT_EQ(motor.controles.Textcom[4], "/dev/ttyUSB4");
  EXPECT_EQ(motor.controles.Textcom[2], "rtu+tcp://127.0.0.1:4001");
  EXPECT_EQ(ajustes.Leer("com3"), "rtu+tcp://127.0.0.1:4001");
}

}  // namespace
}  // namespace zunel
