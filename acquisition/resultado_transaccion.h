#pragma once

namespace zunel {

// How a Modbus transaction ended, beyond the -555 that callers see.
enum class ResultadoTransaccion {
  Correcta,
  Simulada,
  DireccionInvalida,  // not representable on a line: no request sent
  Cerrando,           // the program is ending: no request sent
  LineaCerrada,
  ErrorEscritura,
  SinRespuesta,
  OtroEsclavo,
  OtraFuncion,
  Excepcion,
  Corta,
  Sobrante,
  CrcIncorrecto,
  CuentaIncorrecta,
  EcoIncorrecto,
};

}  // namespace zunel
