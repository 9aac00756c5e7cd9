// The setting rs485 on lines the kernel cannot switch to RS-485 mode (ptys): the refusal is
// logged once per line as urgent, and the line reads as before.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "tests/support/planta_en_linea.h"
#include "tests/support/sincrono.h"

namespace zunel {
namespace {

TEST(LineasRs485, NamesTheLinesOfTheSetting) {
  struct Caso {
    const char* texto;
    std::array<bool, kLineas> lineas;
  } casos[] = {{"", {}},
               {"1", {true}},
               {"2", {false, true}},
               {"1,2", {true, true}},
               {" 2 , 1", {true, true}},
               {"3", {false, false, true}},
               {"8,1", {true, false, false, false, false, false, false, true}},
               {"9", {}},
               {"0", {}},
               {"12", {}},
               {"si", {}}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    EXPECT_EQ(LineasRs485(c.texto), c.lineas);
  }
}

class Rs485 : public prueba::PlantaEnLinea {};

TEST_F(Rs485, ARefusalIsLoggedOnceAndTheLineStillReads) {
  planta.AgregarAnalogico(0, 1, 215);
  planta.AgregarAnalogico(1, 3, 99);
  // Taken from the C library at run time, since the wording belongs to it; ENOTTY is the error the
  // ptys are expected to give for the mode request.
  const std::string razon = std::strerror(ENOTTY);
  motor.registro.SoloEmergencia = true;  // only urgent entries reach the log
  struct Caso {
    const char* ajuste;
    std::array<bool, kLineas> avisadas;
  } casos[] = {
      {"", {false, false}}, {"1", {true, false}}, {"2", {false, true}}, {"1,2", {true, true}}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.ajuste);
    motor.puertos.Estado.Rs485 = LineasRs485(c.ajuste);
    // Forgets the warnings of the previous row; otherwise a line already reported would stay quiet
    // in this one.
    motor.puertos.Estado.Rs485Avisado = {};
    motor.controles.TextDebug.clear();
    // Three reopenings give the refusal three chances to be logged, while the search below accepts
    // one entry per line.
    for (int vez = 0; vez < 3; ++vez) {
      motor.puertos.ReabrirPuerto(0);
      motor.puertos.ReabrirPuerto(1);
    }
    for (int linea = 0; linea < 2; ++linea) {
      const std::string entrada = "No se pudo activar el modo RS-485 en la linea " +
                                  std::to_string(linea + 1) + " (" +
                                  motor.controles.Textcom[linea] + "): " + razon + "\r\n";
      const auto& log = motor.controles.TextDebug;
      const size_t primera = log.find(entrada);
      EXPECT_EQ(primera != std::string::npos, c.avisadas[linea]) << log;
      if (primera != std::string::npos) {
        EXPECT_EQ(log.find(entrada, primera + 1), log.npos);
      }
    }
    EXPECT_TRUE(linea0.EstaAbierta() && linea1.EstaAbierta());
    EXPECT_EQ(prueba::LeerRegistro(motor.maestro, 1, 256, 1), 215);
    // Address 253 is slave 3 of the second line, 250 being taken off, so this reads the 99 added
    // above.
    EXPECT_EQ(prueba::LeerRegistro(motor.maestro, 253, 256, 1), 99);
  }
}

}  // namespace
}  // namespace zunel
