#include "store/cola_escritura.h"

#include <exception>

#include "platform/numeros.h"

namespace zunel {
namespace {

// No queue is that long; the bound keeps a result that never ends from looping for ever.
constexpr size_t kMaximoFilas = 100000;

// A column of the queue as a Modbus address or register: the whole text a number.
std::optional<int32_t> Entero(const std::optional<std::string>& texto) {
  const auto numero = texto ? NumeroCompleto(*texto) : std::nullopt;
  if (!numero) return std::nullopt;
  const double redondeado = RedondearPar(*numero);
  if (!(redondeado >= -2147483648.0 && redondeado <= 2147483647.0)) return std::nullopt;
  return static_cast<int32_t>(redondeado);
}

}  // namespace

void ColaEscritura::ProcesarEscrituras() {
  EnCurso enCurso(c_.ciclo.EscrituraEnCurso);
  try {
    Pasada();
  } catch (const std::exception& e) {
    c_.registro.Registrar(std::string("Falla inesperada en la cola de escritura: ") + e.what(),
                          true);
  } catch (...) {
    c_.registro.Registrar("Falla inesperada en la cola de escritura", true);
  }
}

void ColaEscritura::Pasada() {
  const std::vector<Fila> filas = LeerCola();
  std::vector<uint8_t> respuesta;
  const Reloj::Instante inicio = c_.reloj.Ahora();
  for (const Fila& f : filas) {
    // Rows left when the program ends are the next start's.
    if (c_.ciclo.Cerrando) return;
    Atender(f, respuesta);
    // A row that cannot be removed is handled again next pass, after the rows before it.
    if (!Quitar(f)) return;
    if (c_.reloj.Ahora() - inicio >= kTiempoPorPasada) return;
  }
}

std::vector<ColaEscritura::Fila> ColaEscritura::LeerCola() {
  std::vector<Fila> filas;
  if (auto cuenta = c_.Conexion.Consultar("SELECT count(*) from zunelescrituras ");
      !cuenta || cuenta->Fin()) {
    return filas;
  }
  const bool sqlite = c_.Conexion.Motor() == MotorBase::SQLite;
  // Equal module and register keep the order they were queued in where the engine knows it.
  auto consulta = c_.Conexion.Consultar(
      sqlite ? "SELECT rowid AS fila_cola,* from zunelescrituras order by "
               "escrituradirmodulo,escrituradirmemoria,rowid"
             : "SELECT * from zunelescrituras order by escrituradirmodulo,escrituradirmemoria");
  while (consulta && !consulta->Fin() && filas.size() < kMaximoFilas) {
    filas.push_back({sqlite ? consulta->Texto("fila_cola") : std::nullopt,
                     consulta->Texto("escrituradirmodulo"), consulta->Texto("escrituradirmemoria"),
                     consulta->Texto("escrituravalor")});
    if (!consulta->Siguiente()) break;
  }
  return filas;
}

void ColaEscritura::Atender(const Fila& f, std::vector<uint8_t>& respuesta) {
  const std::string modulo = f.modulo.value_or(""), memoria = f.memoria.value_or(""),
                    texto = f.valor.value_or("");
  // A controller's set point takes a number or nothing: "abc" must not become 0.
  const auto numero = f.valor ? NumeroCompleto(*f.valor) : std::nullopt;
  if (!numero) {
    c_.registro.Registrar("Valor no numerico " + modulo + " " + memoria + " " + texto, true);
    return;
  }
  const auto valor = RedondearInt16(*numero);
  if (!valor) {
    c_.registro.Registrar("Valor fuera de rango " + modulo + "[" + memoria + "]= " + texto, true);
    return;
  }
  const auto direccion = Entero(f.modulo), registro = Entero(f.memoria);
  int32_t eco = kSinLectura;
  if (direccion && registro) {
    eco = maestro_.EscribirRegistro(*direccion, *registro, 1, *valor, respuesta);
  }
  c_.registro.Registrar("Guardando dato " + modulo + "[" + memoria + "]= " + texto, true);
  if (eco == kSinLectura) {
    c_.registro.Registrar("Escritura sin respuesta " + modulo + "[" + memoria + "]= " + texto,
                          true);
  }
}

bool ColaEscritura::Quitar(const Fila& f) {
  // By identity, never by the values as literals: a NUL byte or a BLOB would match nothing,
  // and an equal row queued meanwhile must wait for the next pass.
  if (f.identidad) {
    return c_.Conexion.EjecutarConValores(
        "DELETE FROM zunelescrituras WHERE rowid = CAST(? AS INTEGER)", {f.identidad});
  }
  // SQL Server: the rows have no identity; one row of the same values is the one handled.
  std::string sql = "DELETE TOP (1) FROM zunelescrituras WHERE ";
  std::vector<std::optional<std::string>> valores;
  const std::pair<const char*, const std::optional<std::string>*> columnas[] = {
      {"escrituradirmodulo", &f.modulo},
      {"escrituradirmemoria", &f.memoria},
      {"escrituravalor", &f.valor}};
  const char* separador = "";
  for (const auto& [columna, valor] : columnas) {
    sql += separador;
    sql += columna;
    separador = " AND ";
    // "= NULL" matches nothing.
    if (*valor) {
      sql += " = ?";
      valores.push_back(*valor);
    } else {
      sql += " IS NULL";
    }
  }
  return c_.Conexion.EjecutarConValores(sql, valores);
}

}  // namespace zunel
