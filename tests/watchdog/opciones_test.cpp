// sostel's command line: what it takes, and a clear reason for what it refuses.
#include <gtest/gtest.h>

#include "watchdog/opciones_sostel.h"

namespace zunel {
namespace {

struct CasoOpciones {
  std::vector<std::string> argumentos;
  // Also decides whether the row must be accepted; aviso is compared only then.
  std::optional<int> limite;  // nullopt: refused
  bool aviso = false;
};

TEST(OpcionesSostel, LimiteDeCicloYAviso) {
  // The limit is a whole number of seconds, 300 when not given. A missing value, zero, a negative,
  // a decimal comma, a twenty-digit number and an unknown option are each refused.
  const CasoOpciones casos[] = {
      {{}, 300},
      {{"--limite-ciclo", "2"}, 2},
      {{"--aviso"}, 300, true},
      {{"--limite-ciclo", "90", "--aviso"}, 90, true},
      {{"--limite-ciclo"}, std::nullopt},
      {{"--limite-ciclo", "0"}, std::nullopt},
      {{"--limite-ciclo", "-5"}, std::nullopt},
      {{"--limite-ciclo", "2,5"}, std::nullopt},
      {{"--limite-ciclo", "99999999999999999999"}, std::nullopt},
      {{"--otra"}, std::nullopt},
  };
  for (const auto& caso : casos) {
    std::string traza;
    for (const auto& a : caso.argumentos) traza += a + " ";
    SCOPED_TRACE(traza);
    std::string error;
    const auto opciones = LeerOpciones(caso.argumentos, error);
    // A mismatch ends the test here, so an empty limite or opciones is not dereferenced below.
    ASSERT_EQ(opciones.has_value(), caso.limite.has_value()) << error;
    if (!opciones) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(opciones->limiteCiclo.count(), *caso.limite);
    EXPECT_EQ(opciones->aviso, caso.aviso);
  }
}

}  // namespace
}  // namespace zunel
