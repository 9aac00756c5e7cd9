// The settings file on real files in temporary folders.
#include "platform/ajustes/archivo_ajustes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "tests/ajustes/sin_privilegios.h"
#include "tests/support/carpeta_temporal.h"

namespace zunel {
namespace {

namespace fs = std::filesystem;

// How the file's folder is left for a case.
enum class Estorbo { Ninguno, ArchivoIlegible, CarpetaDeSoloLectura, RutaEsCarpeta };

// A settings file in a folder of its own, with the file's content (nullopt: no file).
class Preparado {
 public:
  // The order matters: the folder has to exist before anything is put in it, and permissions are
  // taken away last, because a file without access or a folder without write permission would
  // hinder the preparation itself.
  Preparado(const std::optional<std::string>& contenido, Estorbo estorbo)
      : carpeta_(tmp_ / "prog"), archivo_(carpeta_ / "pravik.ini") {
    fs::create_directory(carpeta_);
    if (estorbo == Estorbo::RutaEsCarpeta) fs::create_directory(archivo_);
    if (contenido) tmp_.Escribir("prog/pravik.ini", *contenido);
    if (estorbo == Estorbo::ArchivoIlegible) fs::permissions(archivo_, fs::perms::none);
    if (estorbo == Estorbo::CarpetaDeSoloLectura) {
      fs::permissions(carpeta_, fs::perms::owner_read | fs::perms::owner_exec);
    }
  }
  // Gives the folder its permissions back before tmp_ is destroyed, since a file cannot be removed
  // from a folder that denies writing.
  ~Preparado() { fs::permissions(carpeta_, fs::perms::owner_all); }

  ArchivoAjustes Archivo() const { return ArchivoAjustes(archivo_); }
  // Gives nullopt when there is no regular file at the path, be it missing or a folder. It makes
  // the file readable first and so changes its mode on disk, which is why it must be called after
  // the operation under test.
  std::optional<std::string> Contenido() const {
    if (!fs::is_regular_file(archivo_)) return std::nullopt;
    fs::permissions(archivo_, fs::perms::owner_read | fs::perms::owner_write);
    return tmp_.Leer("prog/pravik.ini");
  }

 private:
  // Has to stay the first member: the two paths are built from it, and it is destroyed after them.
  prueba::CarpetaTemporal tmp_;
  fs::path carpeta_, archivo_;
};

// A key is the exact text before the equals sign, blanks and case included, so " com =5" answers
// to " com " and not to "com". The value is the rest of the line without its line ending;
// semicolons, commas and blanks in it mean nothing special. An empty value is found as "", which
// differs from nullopt for a missing key or file.
TEST(ArchivoAjustes, Lectura) {
  const std::string kPravik = "[Configuracion]\ncom=1\n com =5\nCom2=3\ncom2=\n";
  const struct {
    const char* nombre;
    std::optional<std::string> contenido;
    std::string clave;
    std::optional<std::string> valor;
  } casos[] = {
      {"SinArchivo", std::nullopt, "com", std::nullopt},
      {"SinClave", kPravik, "comcfg", std::nullopt},
      {"ValorVacio", kPravik, "com2", ""},
      {"ClaveConBlancosTalCual", kPravik, " com ", "5"},
      {"ClaveSinBlancos", kPravik, "com", "1"},
      {"MayusculasCuentan", kPravik, "COM", std::nullopt},
      {"ValorLiteral", "[Configuracion]\ndbserver=sa;a=b,c\\d;(local)\\SQLExpress\n", "dbserver",
       "sa;a=b,c\\d;(local)\\SQLExpress"},
      {"BlancosDelValor", "[Configuracion]\ndiferencia= 4 \n", "diferencia", " 4 "},
      {"CrLf", "[Configuracion]\r\ncom=3\r\ncomcfg=9600,N,8,1\r\n", "comcfg", "9600,N,8,1"},
      {"UltimaLineaSinFin", "[Configuracion]\ncom=7", "com", "7"},
      {"LaPrimeraCuenta", "[Configuracion]\ncom=1\ncom=2\n", "com", "1"},
      {"ArchivoVacio", "", "com", std::nullopt},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Preparado p(c.contenido, Estorbo::Ninguno);
    // Starts with text in it to show that a success empties the error; a missing file or key
    // counts as a success too.
    std::string error = "sin tocar";
    EXPECT_EQ(p.Archivo().Leer(c.clave, &error), c.valor);
    EXPECT_EQ(error, "");
  }
}

// The caller gets its default in these cases as well, so the error text is the one thing that
// tells a failed read from a setting that is absent. A key with an equals sign or no characters is
// refused before it can match a line.
TEST(ArchivoAjustes, FallosDeLecturaNoSonElDefecto) {
  const struct {
    const char* nombre;
    Estorbo estorbo;
    std::string clave;
  } casos[] = {
      {"ArchivoIlegible", Estorbo::ArchivoIlegible, "com"},
      {"RutaEsCarpeta", Estorbo::RutaEsCarpeta, "com"},
      {"ClaveConIgual", Estorbo::Ninguno, "a=b"},
      {"ClaveVacia", Estorbo::Ninguno, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Preparado p("[Configuracion]\ncom=1\n", c.estorbo);
    // Permission bits do not hold back a process running as root, so the unreadable file would be
    // read there without this. It comes after the preparation, which needs normal access.
    prueba::SinPrivilegiosDeArchivos sinPrivilegios;
    std::string error;
    EXPECT_EQ(p.Archivo().Leer(c.clave, "defecto", &error), "defecto");
    EXPECT_NE(error, "");
  }
}

// A write touches one setting and leaves the other lines as they are, comments, blank lines and
// CRLF endings included. A known key keeps its place, and its later duplicates go: com=1, nocrc=0,
// com=2 becomes com=9, nocrc=0. A new key goes to the end, after a line ending is added to a last
// line that had none.
TEST(ArchivoAjustes, Escritura) {
  const struct {
    const char* nombre;
    std::optional<std::string> antes;
    std::string clave, valor, despues;
  } casos[] = {
      {"CreaElArchivo", std::nullopt, "com", "1", "[Configuracion]\ncom=1\n"},
      {"ArchivoVacio", "", "com", "1", "[Configuracion]\ncom=1\n"},
      {"ReemplazaEnSuSitio", "[Configuracion]\nlectura_inicio=1\ncom=2\ncom2=\n", "com", "5",
       "[Configuracion]\nlectura_inicio=1\ncom=5\ncom2=\n"},
      {"NuevaAlFinal", "[Configuracion]\ncom=2\n", "com2", "3", "[Configuracion]\ncom=2\ncom2=3\n"},
      {"ConservaCrLf", "[Configuracion]\r\ncom=2\r\nnocrc=0\r\n", "com", "4",
       "[Configuracion]\r\ncom=4\r\nnocrc=0\r\n"},
      {"UltimaLineaSinFin", "[Configuracion]\ncom=2", "nocrc", "1",
       "[Configuracion]\ncom=2\nnocrc=1\n"},
      {"ValorLiteral", "[Configuracion]\n", "dbserver", "sa;enc:q+/=;(local)\\SQLExpress",
       "[Configuracion]\ndbserver=sa;enc:q+/=;(local)\\SQLExpress\n"},
      {"ValorVacio", "[Configuracion]\ncom2=1\n", "com2", "", "[Configuracion]\ncom2=\n"},
      {"ClaveConBlancosAparte", "[Configuracion]\ncom=1\n", " com", "2",
       "[Configuracion]\ncom=1\n com=2\n"},
      {"DuplicadaQuedaUna", "[Configuracion]\ncom=1\nnocrc=0\ncom=2\n", "com", "9",
       "[Configuracion]\ncom=9\nnocrc=0\n"},
      {"LineasSinIgualIntactas", "[Configuracion]\n\n; nota\ncom=1\n", "com", "2",
       "[Configuracion]\n\n; nota\ncom=2\n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Preparado p(c.antes, Estorbo::Ninguno);
    ArchivoAjustes archivo = p.Archivo();
    std::string error = "sin tocar";
    EXPECT_TRUE(archivo.Escribir(c.clave, c.valor, &error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(p.Contenido(), c.despues);
    EXPECT_EQ(archivo.Leer(c.clave), c.valor);
  }
}

// A value with a line break is refused because "1\ncom2=2" would slip in a second setting. In the
// read-only folder the file itself is still writable, so the expected refusal means that a write
// needs the folder too. An unreadable file must stop the write, since its other settings could not
// be carried over.
TEST(ArchivoAjustes, FallosDeEscrituraDejanElArchivoComoEstaba) {
  const std::string kAntes = "[Configuracion]\r\ncom=1\r\n";
  const struct {
    const char* nombre;
    std::optional<std::string> antes;
    Estorbo estorbo;
    std::string clave, valor;
  } casos[] = {
      {"ValorConSaltoDeLinea", kAntes, Estorbo::Ninguno, "com", "1\ncom2=2"},
      {"ValorConRetorno", kAntes, Estorbo::Ninguno, "com", "1\r"},
      {"ClaveConIgual", kAntes, Estorbo::Ninguno, "com=", "1"},
      {"CarpetaDeSoloLectura", kAntes, Estorbo::CarpetaDeSoloLectura, "com", "2"},
      {"CarpetaDeSoloLecturaSinArchivo", std::nullopt, Estorbo::CarpetaDeSoloLectura, "com", "2"},
      {"ArchivoIlegible", kAntes, Estorbo::ArchivoIlegible, "com", "2"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Preparado p(c.antes, c.estorbo);
    std::string error;
    {
      // Confined to this block so that the content is checked afterwards with normal access.
      prueba::SinPrivilegiosDeArchivos sinPrivilegios;
      EXPECT_FALSE(p.Archivo().Escribir(c.clave, c.valor, &error));
    }
    EXPECT_NE(error, "");
    EXPECT_EQ(p.Contenido(), c.antes);
  }
}

}  // namespace
}  // namespace zunel
