#include "store/cola_escritura.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/numeros.h"

namespace zunel {
namespace {

struct Fila {
  std::optional<std::string> modulo, memoria, valor;
};

// A column compared by the value it was read with; the text is quoted, so it stays data.
std::string Igual(const char* columna, const std::optional<std::string>& valor) {
  if (!valor) return std::string(columna) + " is null";
  std::string literal;
  for (char ch : *valor) {
    literal += ch;
    if (ch == '\'') literal += '\'';
  }
  return std::string(columna) + " = '" + literal + "'";
}

// No queue is that long; the bound keeps a result that never ends from looping for ever.
constexpr size_t kMaximoFilas = 100000;

}  // namespace

void ColaEscritura::ProcesarEscrituras() {
  auto& ciclo = c_.ciclo;
  ciclo.EscrituraEnCurso = true;
  std::vector<Fila> filas;
  {
    auto cuenta = c_.Conexion.Consultar("SELECT count(*) from zunelescrituras ");
    if (cuenta && !cuenta->Fin()) {
      cuenta.reset();
      auto consulta = c_.Conexion.Consultar(
          "SELECT * from zunelescrituras order by escrituradirmodulo,escrituradirmemoria");
      while (consulta && !consulta->Fin() && filas.size() < kMaximoFilas) {
        filas.push_back({consulta->Texto("escrituradirmodulo"),
                         consulta->Texto("escrituradirmemoria"),
                         consulta->Texto("escrituravalor")});
        if (!consulta->Siguiente()) break;
      }
    }
  }

  std::vector<uint8_t> respuesta;
  for (const Fila& f : filas) {
    const std::string modulo = f.modulo.value_or(""), memoria = f.memoria.value_or(""),
                      texto = f.valor.value_or("");
    const auto valor = RedondearInt16(NumeroInicial(texto));
    if (!valor) {
      c_.registro.Registrar("Valor fuera de rango " + modulo + "[" + memoria + "]= " + texto, true);
    } else {
      const double direccion = NumeroInicial(modulo), registro = NumeroInicial(memoria);
      const bool representable = direccion >= -2147483648.0 && direccion <= 2147483647.0 &&
                                 registro >= -2147483648.0 && registro <= 2147483647.0;
      int32_t eco = kSinLectura;
      if (representable) {
        eco = maestro_.EscribirRegistro(static_cast<int32_t>(RedondearPar(direccion)),
                                        static_cast<int32_t>(RedondearPar(registro)), 1, *valor,
                                        respuesta);
      }
      c_.registro.Registrar("Guardando dato " + modulo + "[" + memoria + "]= " + texto, true);
      if (eco == kSinLectura)
        c_.registro.Registrar("Escritura sin respuesta " + modulo + "[" + memoria + "]= " + texto,
                              true);
    }
    // Only the row just handled: a row queued meanwhile waits for the next pass.
    c_.Conexion.Ejecutar(
        "Delete from zunelescrituras where " + Igual("escrituradirmodulo", f.modulo) + " and " +
        Igual("escrituradirmemoria", f.memoria) + " and " + Igual("escrituravalor", f.valor));
  }
  ciclo.EscrituraEnCurso = false;
}

}  // namespace zunel
