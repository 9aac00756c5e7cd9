// mirafen.ini: the operator password and the gateway token, and the installer's commands of
// the real program that set them.
#include "configurator/ajustes_mirafen.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <functional>

#include "tests/ajustes/sin_privilegios.h"
#include "tests/support/carpeta_temporal.h"

namespace zunel {
namespace {

namespace fs = std::filesystem;
// Puts a mirafen.ini with chosen contents in a temporary folder, runs AjustesMirafen over it, and
// checks both the answer and the text left on disk. Passwords and tokens found in clear are
// accepted once and rewritten in protected form, so several tests read the file between two
// identical calls. The Instalador tests take the other way in: they feed the real program through
// standard input and then read its work back through AjustesMirafen on the same folder. Each case
// builds its own folder, so no case inherits another's ini or installation key.
constexpr const char* kToken = "0123456789abcdef0123456789abcdef";

TEST(AjustesMirafen, ClaveDelOperador) {
  const std::string hash = *Secretos::HashClave("frio-2024");
  // A missing file and a missing clave_operador both fall back to the delivered password, while a
  // stored hash switches it off. A key that is present but empty is a failure rather than a
  // fallback, even when the typed password is empty too.
  const struct {
    const char* nombre;
    std::optional<std::string> ini;  // nullopt: no mirafen.ini
    std::string escrita;
    Comprobacion resultado;
  } casos[] = {
      {"SinArchivoLaDeEntrega", std::nullopt, "kpw912", Comprobacion::Correcta},
      {"SinArchivoMayusculasCuentan", std::nullopt, "KPW912", Comprobacion::Incorrecta},
      {"SinClaveLaDeEntrega", "[Configuracion]\ntoken=x\n", "kpw912", Comprobacion::Correcta},
      {"Hash", "[Configuracion]\nclave_operador=" + hash + "\n", "frio-2024",
       Comprobacion::Correcta},
      {"HashOtra", "[Configuracion]\nclave_operador=" + hash + "\n", "frio-2025",
       Comprobacion::Incorrecta},
      {"HashNoDevuelveLaDeEntrega", "[Configuracion]\nclave_operador=" + hash + "\n", "kpw912",
       Comprobacion::Incorrecta},
      {"Vacia", "[Configuracion]\nclave_operador=\n", "", Comprobacion::Fallo},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    prueba::CarpetaTemporal carpeta;
    if (c.ini) carpeta.Escribir(kArchivoAjustesMirafen, *c.ini);
    AjustesMirafen ajustes(carpeta.Ruta());
    std::string error;
    EXPECT_EQ(ajustes.ComprobarClave(c.escrita, &error), c.resultado);
    // The error text is filled exactly when the check could not be made; a wrong password is a
    // normal answer and leaves it empty.
    EXPECT_EQ(error.empty(), c.resultado != Comprobacion::Fallo);
  }
}

TEST(AjustesMirafen, UnArchivoIlegibleNoDevuelveLaClaveDeEntrega) {
  prueba::CarpetaTemporal carpeta;
  // Without clave_operador this content would accept kpw912 if it could be read, so only the read
  // failure can produce the Fallo below.
  carpeta.Escribir(kArchivoAjustesMirafen, "[Configuracion]\n");
  fs::permissions(carpeta / kArchivoAjustesMirafen, fs::perms::none);
  AjustesMirafen ajustes(carpeta.Ruta());
  // Declared after carpeta, so it is destroyed first and the capabilities are back before the
  // folder is cleaned up.
  prueba::SinPrivilegiosDeArchivos sinPrivilegios;
  std::string error;
  EXPECT_EQ(ajustes.ComprobarClave("kpw912", &error), Comprobacion::Fallo);
  EXPECT_NE(error, "");
}

TEST(AjustesMirafen, ClaveEnClaroSeUsaYSeGuardaComoHash) {
  prueba::CarpetaTemporal carpeta;
  carpeta.Escribir(kArchivoAjustesMirafen, "[Configuracion]\nclave_operador=Nieve 1\n");
  AjustesMirafen ajustes(carpeta.Ruta());
  // A failed check must not convert the stored text: the next line finds the file unchanged.
  EXPECT_EQ(ajustes.ComprobarClave("nieve 1", nullptr), Comprobacion::Incorrecta);
  EXPECT_EQ(carpeta.Leer(kArchivoAjustesMirafen), "[Configuracion]\nclave_operador=Nieve 1\n");
  // The first correct check is what replaces the clear text with its argon2id hash.
  EXPECT_EQ(ajustes.ComprobarClave("Nieve 1", nullptr), Comprobacion::Correcta);
  const std::string ini = carpeta.Leer(kArchivoAjustesMirafen);
  EXPECT_TRUE(ini.starts_with("[Configuracion]\nclave_operador=$argon2id$")) << ini;
  // This call verifies against the hash just written, so it shows that the conversion kept the
  // same password.
  EXPECT_EQ(ajustes.ComprobarClave("Nieve 1", nullptr), Comprobacion::Correcta);
}

TEST(AjustesMirafen, TokenProtegido) {
  prueba::CarpetaTemporal carpeta;
  AjustesMirafen ajustes(carpeta.Ruta());
  std::string error;
  EXPECT_EQ(ajustes.Token(&error), std::nullopt);
  EXPECT_NE(error, "") << "a missing token";
  ASSERT_TRUE(ajustes.PonerToken(kToken, &error)) << error;
  const std::string ini = carpeta.Leer(kArchivoAjustesMirafen);
  EXPECT_TRUE(ini.starts_with("[Configuracion]\ntoken=enc:")) << ini;
  EXPECT_EQ(ini.find(kToken), std::string::npos);
  // A new object has only the folder to work from, so the token must be recoverable from what is
  // on disk.
  EXPECT_EQ(AjustesMirafen(carpeta.Ruta()).Token(&error), kToken);

  // In order: upper case digits, 16 digits, nothing, 33 digits, and 32 characters ending in a g
  // that is not hexadecimal.
  for (const char* malo :
       {"0123456789ABCDEF0123456789ABCDEF", "0123456789abcdef", "",
        "0123456789abcdef0123456789abcdef0", "0123456789abcdef0123456789abcdeg"}) {
    SCOPED_TRACE(malo);
    EXPECT_FALSE(ajustes.PonerToken(malo, &error));
    // A refused token leaves the earlier one in place, byte for byte.
    EXPECT_EQ(carpeta.Leer(kArchivoAjustesMirafen), ini);
  }
}

TEST(AjustesMirafen, TokenEnClaroSeUsaYSeProtege) {
  prueba::CarpetaTemporal carpeta;
  carpeta.Escribir(kArchivoAjustesMirafen, std::string("[Configuracion]\ntoken=") + kToken + "\n");
  AjustesMirafen ajustes(carpeta.Ruta());
  EXPECT_EQ(ajustes.Token(nullptr), kToken);
  EXPECT_TRUE(carpeta.Leer(kArchivoAjustesMirafen).starts_with("[Configuracion]\ntoken=enc:"));
  // The second read goes through the protected form that the first one wrote.
  EXPECT_EQ(ajustes.Token(nullptr), kToken);
}

TEST(AjustesMirafen, TokenQueNoSirve) {
  prueba::CarpetaTemporal otra;
  const struct {
    const char* nombre;
    // Takes the case's own folder, because a value protected there opens with that folder's key
    // and can then fail only for its form.
    std::function<std::string(const fs::path&)> valor;
  } casos[] = {
      {"DeOtraInstalacion",
       [&](const fs::path&) {
         // Protected with the key of the folder otra, which the folder under test does not have,
         // so it cannot be opened there.
         return *Secretos(otra.Ruta(), kArchivoClaveInstalacion).Proteger(kToken);
       }},
      {"ProtegidoSinForma",
       [](const fs::path& c) { return *Secretos(c, kArchivoClaveInstalacion).Proteger("x"); }},
      {"ClaroSinForma", [](const fs::path&) { return std::string("0123"); }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    prueba::CarpetaTemporal carpeta;
    carpeta.Escribir(kArchivoAjustesMirafen,
                     "[Configuracion]\ntoken=" + c.valor(carpeta.Ruta()) + "\n");
    std::string error;
    EXPECT_EQ(AjustesMirafen(carpeta.Ruta()).Token(&error), std::nullopt);
    EXPECT_NE(error, "");
  }
}

// The real program, copied into a folder of its own, which is where it keeps mirafen.ini.
class Instalador : public testing::Test {
 protected:
  Instalador() { fs::copy_file(ZUNEL_MIRAFEN, carpeta / "mirafen"); }

  struct Salida {
    // The exit code, or -1 when the program did not end normally, which no expected value matches.
    int estado;
    std::string texto;
  };
  // Runs the copied program to its end with the given standard input and returns its exit code
  // with both outputs joined, standard error first. That order lets a caller compare the start of
  // the text with an error message.
  Salida Correr(const QStringList& argumentos, const std::string& entrada) {
    QProcess p;
    p.setProgram(QString::fromStdString((carpeta / "mirafen").string()));
    p.setArguments(argumentos);
    p.start();
    p.write(entrada.data(), static_cast<qint64>(entrada.size()));
    // Gives the program the end of its input; with an empty entrada this is all it receives.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    // The usage asked for goes to standard output, everything else to standard error.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            p.readAllStandardError().toStdString() + p.readAllStandardOutput().toStdString()};
  }

  prueba::CarpetaTemporal carpeta;
};

TEST_F(Instalador, FijaLaClaveYElToken) {
  Salida s = Correr({"--set-password"}, "Hielo 3\n");
  EXPECT_EQ(s.estado, 0) << s.texto;
  // The CR LF must be dropped before the length check, or the 32 digits would count as 34
  // characters and be refused.
  s = Correr({"--set-token"}, std::string(kToken) + "\r\n");
  EXPECT_EQ(s.estado, 0) << s.texto;

  AjustesMirafen ajustes(carpeta.Ruta());
  EXPECT_EQ(ajustes.ComprobarClave("Hielo 3", nullptr), Comprobacion::Correcta);
  EXPECT_EQ(ajustes.ComprobarClave("kpw912", nullptr), Comprobacion::Incorrecta);
  EXPECT_EQ(ajustes.Token(nullptr), kToken);
  const std::string ini = carpeta.Leer(kArchivoAjustesMirafen);
  EXPECT_EQ(ini.find("Hielo 3"), std::string::npos);
  EXPECT_EQ(ini.find(kToken), std::string::npos);
  // The key file must be readable and writable by its owner and carry no other permission bit,
  // that is, mode 0600.
  EXPECT_EQ(fs::status(carpeta / kArchivoClaveInstalacion).permissions() & fs::perms::mask,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(Instalador, RechazosNoCambianNada) {
  // Status 1 means a value was missing or refused, 2 that the arguments were not understood, and 0
  // that help was asked for. A token given as an argument falls under 2, since values are taken
  // from standard input.
  const struct {
    QStringList argumentos;
    std::string entrada;
    int estado;
    const char* texto;  // the start of the output, in Spanish
  } casos[] = {
      {{"--set-password"}, "", 1, "mirafen: no se dio una clave; nada cambio\n"},
      {{"--set-password"}, "\n", 1, "mirafen: no se dio una clave; nada cambio\n"},
      {{"--set-token"},
       "0123\n",
       1,
       "mirafen: no se pudo fijar el token: el token del gateway son 32 digitos hexadecimales en "
       "minusculas; nada cambio\n"},
      {{"--set-token", kToken}, "", 2, "mirafen: argumentos desconocidos\nUso: mirafen"},
      {{"-platform", "offscreen"}, "", 2, "mirafen: argumentos desconocidos\nUso: mirafen"},
      {{"--help"}, "", 0, "Uso: mirafen"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.argumentos.join(' ').toStdString());
    Salida s = Correr(c.argumentos, c.entrada);
    EXPECT_EQ(s.estado, c.estado) << s.texto;
    EXPECT_TRUE(s.texto.starts_with(c.texto)) << s.texto;
    // The folder starts without an ini, so its absence shows that nothing was written, not even an
    // empty file.
    EXPECT_FALSE(fs::exists(carpeta / kArchivoAjustesMirafen));
  }
}

}  // namespace
}  // namespace zunel
