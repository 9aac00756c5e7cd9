#include "store/cola_escritura.h"

#include <cmath>
#include <exception>

#include "platform/numeros.h"
#include "platform/textos.h"

namespace zunel {
namespace {

// No queue is that long; the bound keeps a result that never ends from looping for ever.
constexpr size_t kMaximoFilas = 100000;

// A column of the queue as a Modbus address or register: the whole text a whole number; "1.5"
// must not become module 2.
std::optional<int32_t> Entero(const std::optional<std::string>& texto) {
  const auto numero = texto ? NumeroCompleto(*texto) : std::nullopt;
  if (!numero || *numero != std::trunc(*numero)) return std::nullopt;
  if (!(*numero >= -2147483648.0 && *numero <= 2147483647.0)) return std::nullopt;
  return static_cast<int32_t>(*numero);
}

// The texts of a row as the event log shows them.
struct Textos {
  std::string modulo, memoria, valor;
};
Textos TextosDe(const std::optional<std::string>& modulo, const std::optional<std::string>& memoria,
                const std::optional<std::string>& valor) {
  return {Acotado(modulo.value_or("")), Acotado(memoria.value_or("")), Acotado(valor.value_or(""))};
}

}  // namespace

template <class Paso>
void ColaEscritura::Proteger(Paso&& paso) {
  try {
    paso();
  } catch (const std::exception& e) {
    c_.registro.Registrar(std::string("Falla inesperada en la cola de escritura: ") + e.what(),
                          true);
    TerminarPasada();
  } catch (...) {
    c_.registro.Registrar("Falla inesperada en la cola de escritura", true);
    TerminarPasada();
  }
}

void ColaEscritura::ProcesarEscrituras() {
  if (enCurso_ || c_.ciclo.EscrituraEnCurso) return;
  enCurso_.emplace(c_.ciclo.EscrituraEnCurso);
  Proteger([this] {
    filas_ = LeerCola();
    // The tries of rows no longer queued are forgotten.
    std::map<std::string, int> vigentes;
    for (const Fila& f : filas_)
      if (auto it = intentos_.find(Clave(f)); it != intentos_.end()) vigentes.insert(*it);
    intentos_ = std::move(vigentes);
    siguiente_ = 0;
    inicio_ = c_.reloj.Ahora();
    Seguir();
  });
}

void ColaEscritura::TerminarPasada() {
  filas_.clear();
  siguiente_ = 0;
  enCurso_.reset();
}

void ColaEscritura::Seguir() {
  while (siguiente_ < filas_.size()) {
    // Rows left when the program ends are the next start's.
    if (c_.ciclo.Cerrando) break;
    if (siguiente_ > 0 && c_.reloj.Ahora() - inicio_ >= kTiempoPorPasada) break;
    const Fila& f = filas_[siguiente_];
    // A controller's set point takes a number or nothing: "abc" must not become 0.
    const auto numero = f.valor ? NumeroCompleto(*f.valor) : std::nullopt;
    const auto [modulo, memoria, texto] = TextosDe(f.modulo, f.memoria, f.valor);
    const auto valor = numero ? RedondearInt16(*numero) : std::nullopt;
    const auto direccion = Entero(f.modulo), registro = Entero(f.memoria);
    if (!numero) {
      c_.registro.Registrar("Valor no numerico " + modulo + " " + memoria + " " + texto, true);
    } else if (!valor) {
      c_.registro.Registrar("Valor fuera de rango " + modulo + "[" + memoria + "]= " + texto, true);
    } else if (direccion && registro) {
      auto vivo = vivo_;
      maestro_.Escribir(*direccion, *registro, 1, *valor, [this, vivo](int32_t eco) {
        if (*vivo) Proteger([this, eco] { Escrita(eco); });
      });
      return;
    } else {
      Informar(f, kSinLectura);
    }
    // A row that cannot be removed is handled again next pass, after the rows before it.
    if (!Quitar(f)) break;
    ++siguiente_;
  }
  TerminarPasada();
}

void ColaEscritura::Escrita(int32_t eco) {
  // A write cut by the ending stays queued for the next start.
  if (siguiente_ >= filas_.size() || c_.ciclo.Cerrando) {
    TerminarPasada();
    return;
  }
  const Fila& f = filas_[siguiente_];
  Informar(f, eco);
  const ResultadoTransaccion r = maestro_.UltimoResultado();
  // Unanswered, the set point is not lost: the row stays for the next passes. A controller
  // that refused it, or an address no line carries, will not take it later either.
  const bool reintentar = eco == kSinLectura && r != ResultadoTransaccion::Excepcion &&
                          r != ResultadoTransaccion::DireccionInvalida;
  const std::string clave = Clave(f);
  if (reintentar && ++intentos_[clave] < kIntentosEscritura) {
    ++siguiente_;
    Seguir();
    return;
  }
  if (reintentar) {
    const auto [modulo, memoria, texto] = TextosDe(f.modulo, f.memoria, f.valor);
    c_.registro.Registrar("Escritura descartada tras " + std::to_string(kIntentosEscritura) +
                              " intentos " + modulo + " " + memoria + " " + texto,
                          true);
  }
  intentos_.erase(clave);
  if (!Quitar(f)) {
    TerminarPasada();
    return;
  }
  ++siguiente_;
  Seguir();
}

std::string ColaEscritura::Clave(const Fila& f) {
  // SQLite's rowid; SQL Server's rows are known by their values alone.
  if (f.identidad) return "#" + *f.identidad;
  std::string clave;
  for (const auto* campo : {&f.modulo, &f.memoria, &f.valor}) {
    clave += *campo ? "=" + **campo : "~";
    clave += '\x1f';
  }
  return clave;
}

void ColaEscritura::Informar(const Fila& f, int32_t eco) {
  const auto [modulo, memoria, texto] = TextosDe(f.modulo, f.memoria, f.valor);
  c_.registro.Registrar("Guardando dato " + modulo + "[" + memoria + "]= " + texto, true);
  if (eco == kSinLectura) {
    c_.registro.Registrar("Escritura sin respuesta " + modulo + "[" + memoria + "]= " + texto,
                          true);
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
