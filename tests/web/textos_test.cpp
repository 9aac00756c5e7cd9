// The pure pieces of the web publication: code page, request target, time stamp, quoting.
#include <gtest/gtest.h>

#include <string>

#include "web/cp1252.h"
#include "web/destino_peticion.h"
#include "web/gateway_sql.h"
#include "web/publicacion_fecha.h"

namespace zunel {
namespace {

using namespace std::string_literals;

TEST(Cp1252, ConvierteEnAmbosSentidos) {
  const struct {
    // These are std::string so that the last case keeps its embedded zero byte. The literal for
    // "Ñandú" is split after \xD1 because a hex escape takes in every hex digit that follows, and
    // the "a" is one.
    std::string utf8, bytes;
  } casos[] = {
      {"Calibración S", "Calibraci\xF3n S"},
      {"Alar T° Minima", "Alar T\xB0 Minima"},
      {"Ñandú €5 “x” — ÿ",
       "\xD1"
       "and\xFA \x80"
       "5 \x93x\x94 \x97 \xFF"},
      {"a\r\nb\tc\0d"s, "a\r\nb\tc\0d"s},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Utf8ACp1252(c.utf8), c.bytes);
    EXPECT_EQ(Cp1252AUtf8(c.bytes), c.utf8);
  }
}

// Each malformed sequence gives a single question mark, however many bytes it has, and a sound
// character after it is kept: the "(" that breaks a sequence still comes out. The trace shows the
// expected bytes because some inputs are not valid UTF-8.
TEST(Cp1252, LoQueNoCabeEsInterrogacion) {
  const struct {
    std::string utf8, bytes;
  } casos[] = {
      {"→", "?"},               // not in the code page
      {"😀x", "?x"},             // beyond the basic plane
      {"\xC3", "?"},            // cut sequence
      {"\xC3(", "?("},          // broken sequence
      {"\xC0\xAFx", "?x"},      // overlong
      {"\xED\xA0\x80x", "?x"},  // surrogate
      {"\xC2\x80", "?"},        // U+0080 is not the euro sign's byte
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(Utf8ACp1252(c.utf8), c.bytes);
  }
}

TEST(Cp1252, CadaByteVuelveIgual) {
  std::string todos;
  // The counter is an int because a char could never reach 256. The range includes the five byte
  // values to which Windows-1252 gives no character; they too must come back unchanged.
  for (int b = 0; b < 256; ++b) todos += static_cast<char>(b);
  EXPECT_EQ(Utf8ACp1252(Cp1252AUtf8(todos)), todos);
}

// Backslashes become slashes, leading "./" parts go however often they repeat, and exactly one
// slash starts the result. Encoding works on UTF-8 bytes, so "á" becomes two escapes, %C3%A1.
TEST(DestinoPeticion, RutaAbsolutaBajoLaRaiz) {
  const struct {
    const char *pagina, *destino;
  } casos[] = {
      {".\\zq\\vb2php.php", "/zq/vb2php.php"},
      {"./zq2/gateway/exec.php", "/zq2/gateway/exec.php"},
      {"/zq2/gateway/exec.php", "/zq2/gateway/exec.php"},
      {"zq2/gateway/exec.php", "/zq2/gateway/exec.php"},
      {"\\zq\\vb2php.php", "/zq/vb2php.php"},
      {"././zq/x.php", "/zq/x.php"},
      {".", "/"},
      {"", "/"},
      {"./mi planta/exec.php", "/mi%20planta/exec.php"},
      {"./cámara", "/c%C3%A1mara"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.pagina);
    EXPECT_EQ(DestinoPeticion(c.pagina), c.destino);
  }
}

// The milliseconds do not appear: 23:59:59 with 999 still gives 59 seconds, without rounding up.
TEST(DatosFecha, NumerosSinCeros) {
  const struct {
    FechaHora ahora;
    const char* datos;
  } casos[] = {
      {{2026, 12, 17, 9, 5, 7, 0}, "fecha=9|5|7|12|17|2026"},
      {{2027, 1, 1, 0, 0, 0, 0}, "fecha=0|0|0|1|1|2027"},
      {{2026, 12, 31, 23, 59, 59, 999}, "fecha=23|59|59|12|31|2026"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.datos);
    EXPECT_EQ(DatosFecha(c.ahora), c.datos);
  }
}

// Each apostrophe is replaced by itself, so the doubled one in O''Higgins becomes *=**=*. The
// characters &, = and line breaks pass through unchanged.
TEST(CitarApostrofes, CadaApostrofeEsAsteriscoIgualAsterisco) {
  const struct {
    const char *sql, *citado;
  } casos[] = {
      {"values ('O''Higgins ')", "values (*=*O*=**=*Higgins *=*)"},
      {"a & b = c, (d)\r\ne", "a & b = c, (d)\r\ne"},
      {"", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(CitarApostrofes(c.sql), c.citado);
  }
}

}  // namespace
}  // namespace zunel
