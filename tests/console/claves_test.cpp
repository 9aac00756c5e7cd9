// pravik's secrets and rights on the real settings file: the operator password, the database
// password found in clear, the saves that need the login, and the installer's command of the
// built program.
#include <gtest/gtest.h>

#include <QProcess>

#include "tests/ajustes/sin_privilegios.h"
#include "tests/console/consola_en_planta.h"

namespace zunel {
namespace {

namespace fs = std::filesystem;

// Adds a login helper and a dbserver line to the console fixture. As SoloEmergencia is set, a
// count of an entry in TextDebug also checks that it is urgent.
class Claves : public prueba::ConsolaEnPlanta {
 protected:
  // Only urgent entries reach the event log.
  void SetUp() override {
    ConsolaEnPlanta::SetUp();
    motor.registro.SoloEmergencia = true;
    // Cleared last, so that whatever the base set-up logged is not counted.
    motor.controles.TextDebug.clear();
  }
  // Judges the login by UsuarioActual alone. After a success the caller clears that field before
  // trying a refusal, or the earlier "admin" could pass for a new entry.
  bool Entra(const std::string& usuario, const std::string& clave) {
    controles.txtusuario = usuario;
    controles.txtpassword = clave;
    consola.Login();
    return consola.UsuarioActual == "admin";
  }
  // Planta() with another dbserver line.
  std::string PlantaCon(const std::string& dbserver) const {
    std::string ini = Planta();
    // 11 is the length of "dbserver=;;", so the line break after it stays. If Planta() lost that
    // text, find would give npos and replace would throw.
    ini.replace(ini.find("dbserver=;;"), 11, "dbserver=" + dbserver);
    return ini;
  }
};

// A missing clave_operador line and an empty one differ: the first lets the delivered password in,
// the second lets nobody in, not even with an empty password.
TEST_F(Claves, TheOperatorPasswordComesFromPravikIni) {
  const std::string hash = *Secretos::HashClave("frio-2024");
  const struct {
    const char* nombre;
    std::optional<std::string> clave;  // the clave_operador line; nullopt: none
    std::vector<std::pair<std::string, bool>> intentos;
    bool urgente;
  } casos[] = {
      {"absent: the delivered one", std::nullopt, {{"kpw912", true}, {"KPW912", false}}, false},
      {"hash", "clave_operador=" + hash, {{"frio-2024", true}, {"kpw912", false}}, false},
      {"empty refuses all", "clave_operador=", {{"", false}, {"kpw912", false}}, true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Rewrites the whole file with no start-up in between, so each login has to take the password
    // from the file as it is now.
    Ini(c.clave ? *c.clave + "\n" : "");
    motor.controles.TextDebug.clear();
    for (const auto& [clave, entra] : c.intentos) {
      consola.UsuarioActual.clear();
      EXPECT_EQ(Entra("admin", clave), entra) << clave;
    }
    // With the empty line both tries are logged, hence 2. An ordinary refusal, such as "KPW912" in
    // the first case, adds no such entry.
    EXPECT_EQ(Contar("No se puede comprobar la clave del operador"), c.urgente ? 2 : 0);
    EXPECT_EQ(Contar("kpw912"), 0);
  }
}

// A file that cannot be read must not count as one without clave_operador, which would let
// "kpw912" in.
TEST_F(Claves, AnUnreadablePravikIniRefusesTheDeliveredPassword) {
  Ini("");
  fs::permissions(carpeta / "pravik.ini", fs::perms::none);
  // Has to live through the login: file modes do not stop a root user from reading.
  prueba::SinPrivilegiosDeArchivos sinPrivilegios;
  EXPECT_FALSE(Entra("admin", "kpw912"));
  EXPECT_EQ(ui.mensajes.size(), 1u);
  EXPECT_EQ(Contar("No se puede comprobar la clave del operador: cannot read"), 1);
}

TEST_F(Claves, AClearOperatorPasswordIsAcceptedAndHashedAtOnce) {
  Ini("lectura_inicio=1\nclave_operador=Nieve 1\n");
  EXPECT_FALSE(Entra("admin", "nieve 1"));
  EXPECT_FALSE(Entra("Admin", "Nieve 1"));  // a wrong user never reaches the password
  // Refused tries leave the clear line untouched; only a successful login replaces it.
  EXPECT_EQ(carpeta.Leer("pravik.ini"),
            "[Configuracion]\nlectura_inicio=1\nclave_operador=Nieve 1\n");
  EXPECT_TRUE(Entra("admin", "Nieve 1"));
  const std::string ini = carpeta.Leer("pravik.ini");
  EXPECT_TRUE(ini.starts_with("[Configuracion]\nlectura_inicio=1\nclave_operador=$argon2id$"))
      << ini;
  EXPECT_EQ(ini.find("Nieve 1"), std::string::npos);
  // The second login is checked against the hash just written, no longer against the clear text.
  consola.UsuarioActual.clear();
  EXPECT_TRUE(Entra("admin", "Nieve 1"));
  EXPECT_EQ(motor.controles.TextDebug, "");
}

TEST_F(Claves, AClearDbserverPasswordIsProtectedAtStartUp) {
  Ini(PlantaCon("operador;s3creta;servidor"));
  // Shows that the key file found below is made by the start itself.
  ASSERT_FALSE(fs::exists(carpeta / "zunel.key"));
  Iniciar();
  const std::string ini = carpeta.Leer("pravik.ini");
  EXPECT_EQ(ini.find("s3creta"), std::string::npos) << ini;
  // Only the middle one of the three fields changes: user and server stay readable around the enc:
  // text.
  EXPECT_NE(ini.find("\ndbserver=operador;enc:"), std::string::npos) << ini;
  EXPECT_NE(ini.find(";servidor\n"), std::string::npos) << ini;
  EXPECT_EQ(fs::status(carpeta / "zunel.key").permissions() & fs::perms::mask,
            fs::perms::owner_read | fs::perms::owner_write);
  // The program runs on the clear logon, and so does the next start.
  EXPECT_EQ(base.almacen.controles.Textdbserver, "operador;s3creta;servidor");
  std::optional<ErrorAjustes> error;
  // Read through MRegistry, the enc: form in the file comes back as clear text.
  EXPECT_EQ(registro.GetRegString("pravik", "Configuracion", "dbserver", "", error),
            "operador;s3creta;servidor");
  EXPECT_EQ(Contar("dbserver"), 0);
}

// Three cases: a password already protected, an empty one, and a single field with no password at
// all. The file must stay the same byte for byte.
TEST_F(Claves, AStartLeavesADbserverWithNothingToProtectAsItIs) {
  const std::string protegida = *secretos.Proteger("s3creta");
  for (const std::string& dbserver : {std::string("operador;") + protegida + ";servidor",
                                      std::string("operador;;servidor"), std::string("servidor")}) {
    SCOPED_TRACE(dbserver);
    Ini(PlantaCon(dbserver));
    const std::string antes = carpeta.Leer("pravik.ini");
    Iniciar();
    EXPECT_EQ(carpeta.Leer("pravik.ini"), antes);
    EXPECT_EQ(Contar("dbserver"), 0);
  }
}

TEST_F(Claves, ADbserverThatCannotBeProtectedIsUsedAndReported) {
  Ini(PlantaCon("operador;s3creta;servidor"));
  // A folder in the key file's place: no key can be read or made.
  fs::create_directory(carpeta / "zunel.key");
  const std::string antes = carpeta.Leer("pravik.ini");
  Iniciar();
  // Without a key the start neither alters the line nor stops: it runs on the clear logon and logs
  // one urgent entry, which must not contain the password.
  EXPECT_EQ(carpeta.Leer("pravik.ini"), antes);
  EXPECT_EQ(base.almacen.controles.Textdbserver, "operador;s3creta;servidor");
  EXPECT_EQ(Contar("No se pudo proteger la clave de dbserver: Could not set key value: key file"),
            1);
  EXPECT_EQ(Contar("s3creta"), 0);
}

TEST_F(Claves, TheGuardedPanelsSaveOnlyAfterTheLogin) {
  Ini(Planta());
  Iniciar();
  AgregarPunto(5, 1);
  const int16_t puntos = motor.tabla.NumLecturas;
  const std::string antes = carpeta.Leer("pravik.ini");
  // Three unsaved edits, each of which would leave a trace if a refused save went through: another
  // database, an emptied grid and a blank com2.
  base.almacen.controles.Textdbbase = "otra.db";
  controles.grilla.Vaciar();
  motor.controles.Textcom[1] = "";
  for (int panel : {2, 3}) {
    SCOPED_TRACE(panel);
    ui.mensajes.clear();
    // Hides the login frame first, so that its showing again is the guarded menu's doing.
    consola.MenuLectura();
    panel == 2 ? consola.MenuBaseDatos() : consola.MenuModulo();
    ASSERT_TRUE(controles.FrameLoginVisible);
    consola.Command1();
    EXPECT_EQ(ui.mensajes.size(), 1u);
    EXPECT_EQ(carpeta.Leer("pravik.ini"), antes);
    EXPECT_FALSE(fs::exists(carpeta / "otra.db"));  // no reconnection
    EXPECT_EQ(motor.tabla.NumLecturas, puntos);     // no rebuild from the emptied grid
  }
  // The reading panel's save needs no login.
  controles.Check1 = true;
  consola.MenuLectura();
  consola.Command1();
  EXPECT_EQ(ajustes.Leer("lectura_inicio"), "1");

  // The same save that was refused above now takes effect: the emptied grid leaves no points and
  // com2 is stored blank.
  Entrar();
  consola.MenuModulo();
  consola.Command1();
  EXPECT_EQ(motor.tabla.NumLecturas, 0);
  EXPECT_EQ(ajustes.Leer("com2"), "");
}

#ifdef ZUNEL_PRAVIK
// The built pravik, copied into the test's folder, which is where it keeps pravik.ini.
TEST_F(Claves, TheInstallerSetsTheOperatorPasswordFromStandardInput) {
  fs::copy_file(ZUNEL_PRAVIK, carpeta / "pravik");
  // Runs the program once with the given standard input. It returns the exit code, or -1 after a
  // crash, and expects some text on standard error in every run, successful ones too.
  auto Correr = [&](const QStringList& argumentos, const std::string& entrada) {
    QProcess p;
    p.start(QString::fromStdString((carpeta / "pravik").string()), argumentos);
    p.write(entrada.data(), static_cast<qint64>(entrada.size()));
    // Gives the program its end of input; without it, a read up to the end would wait until the
    // time limit.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_NE(p.readAllStandardError(), "");
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  };
  // No input and a bare line end both count as no password and exit with 1; a password given as an
  // argument exits with 2.
  const struct {
    QStringList argumentos;
    std::string entrada;
    int estado;
  } rechazos[] = {
      {{"--set-password"}, "", 1},
      {{"--set-password"}, "\r\n", 1},
      {{"--set-password", "Hielo 3"}, "", 2},  // never on the command line
  };
  for (const auto& r : rechazos) {
    SCOPED_TRACE(r.argumentos.join(' ').toStdString());
    EXPECT_EQ(Correr(r.argumentos, r.entrada), r.estado);
    // A refused call must not even create the settings file.
    EXPECT_FALSE(fs::exists(carpeta / "pravik.ini"));
  }

  Ini("com2=\n");
  // The line break is not part of the password: the login below enters with "Hielo 3" alone. The
  // existing com2 line stays and the hash goes after it.
  EXPECT_EQ(Correr({"--set-password"}, "Hielo 3\n"), 0);
  const std::string ini = carpeta.Leer("pravik.ini");
  EXPECT_TRUE(ini.starts_with("[Configuracion]\ncom2=\nclave_operador=$argon2id$")) << ini;
  EXPECT_EQ(ini.find("Hielo 3"), std::string::npos);
  EXPECT_FALSE(Entra("admin", "kpw912"));
  // The console in this process accepts the hash that the separate program wrote.
  EXPECT_TRUE(Entra("admin", "Hielo 3"));
}
#endif

}  // namespace
}  // namespace zunel
