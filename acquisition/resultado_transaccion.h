#pragma once

namespace zunel {

// How a Modbus transaction ended, beyond the -555 that callers see: the one space of outcomes
// that the frame's judgement, the master, the diagnostics and the frame monitor share. Device
// faults and link faults stay apart.
enum class ResultadoTransaccion {
  Correcta,           // a whole frame: right CRC, and the byte count or the echo of the request
  Simulada,           // answered without a line ("Valor Falso")
  DireccionInvalida,  // not representable on a line: no request sent
  Cerrando,           // the program is ending: no request sent
  LineaCerrada,
  ErrorEscritura,
  SinRespuesta,      // link: nothing arrived
  OtroEsclavo,       // first byte is not the request's address
  OtraFuncion,       // right slave, other function (not an exception)
  Excepcion,         // device: a whole exception frame with a right CRC
  Corta,             // fewer bytes than the frame needs
  Sobrante,          // more bytes than one frame: another frame or noise came with it
  CrcIncorrecto,     // link: the frame was damaged on the way
  CuentaIncorrecta,  // a read reply whose byte count is not 2 x count
  EcoIncorrecto,     // a write reply that echoes another register or count
  EnEspera,          // a module left out of this cycle after failing cycle after cycle
};

// The slave answered with a whole frame of its own, good or an exception.
constexpr bool Contestada(ResultadoTransaccion r) {
  return r == ResultadoTransaccion::Correcta || r == ResultadoTransaccion::Excepcion;
}

}  // namespace zunel
