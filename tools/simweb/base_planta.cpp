/*
 * Holds one SQLite connection to the plant tables and runs T-SQL-style batches on it. Abrir has to
 * come first; until it has opened the file, Ejecutar answers an error text and Consultar no rows.
 * Ejecutar passes its batch through SepararLineas, which asks SQLite's own parser where a line
 * break ends a statement. The three public calls hold the same non-recursive mutex from start to
 * end, so threads can share the connection but none of these calls may call another.
 */
#include "tools/simweb/base_planta.h"

#include <sqlite3.h>
#include <strings.h>

#include <algorithm>
#include <cctype>

namespace zunel::simweb {
namespace {

// The plant tables as the configuration tool fills them; zq_sensorxproceso is only emptied.
constexpr const char* kEsquema = R"(
create table if not exists zq_configuracion (id_configuracion text, valor text);
create table if not exists zq_camara (id_camara integer, nombre_camara text, estado_actual text,
  tipo_camara text, proceso_actual integer, posicion_puerta text, x integer, y integer,
  w integer, h integer, maxpallet real, panel_direccion integer, rotacion_direccion integer,
  rotacion_valor integer);
create table if not exists zq_panel (direccion integer, nombre text, cambiado text, id integer,
  valor integer, valor_anterior integer);
create table if not exists zq_sensorxcamara (LecturaDirModulo integer, LecturaDirTipo integer,
  id_camara integer, id_status text, Nombre_modulo text, limite_minimo integer,
  limite_maximo integer, orden integer, Posicion integer, tipo_escala integer,
  solo_lectura integer);
create table if not exists zq_sensorxproceso (id_camara integer, LecturaDirModulo integer,
  LecturaDirTipo integer, id_proceso integer);
)";

// Skips blank space, further line breaks included, and compares the next run of letters in lower
// case: "\n  Update zq_panel" gives "update" and matches, "updated" does not. At the end of the
// text the word is empty and the answer is false.
bool EmpiezaSentencia(const std::string& sql, size_t i) {
  while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
  std::string palabra;
  while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i]))) {
    palabra += static_cast<char>(std::tolower(static_cast<unsigned char>(sql[i++])));
  }
  for (const char* clave :
       {"delete", "insert", "update", "select", "create", "drop", "alter", "replace"}) {
    if (palabra == clave) return true;
  }
  return false;
}

}  // namespace

// Compiles the text without running it. It needs an open db_ and the lock, both of which Ejecutar
// has seen to.
bool BasePlanta::SeEntiende(const std::string& sentencia) {
  sqlite3_stmt* compilada = nullptr;
  if (sqlite3_prepare_v2(db_, sentencia.c_str(), -1, &compilada, nullptr) == SQLITE_OK) {
    sqlite3_finalize(compilada);
    // Blank or comment-only text compiles to no statement at all, so it needs no ";".
    return compilada != nullptr;
  }
  // A missing table is no parsing trouble.
  std::string error = sqlite3_errmsg(db_);
  // The batch has not run yet, so a statement may name a table that an earlier one in it will
  // create. Only syntax errors, which SQLite words in these two ways, mean that the statement goes
  // on after the line break.
  return !error.starts_with("near ") && !error.starts_with("incomplete input");
}

// "update t set a=1\nupdate t set a=2" gains a ";" before the second update. In "insert into
// t\nselect 1" the text before the break is incomplete, so both lines stay one statement.
std::string BasePlanta::SepararLineas(const std::string& sql) {
  std::string salida;
  size_t inicio = 0;  // where the current statement starts in salida
  char cierre = 0;    // the quote that ends the current literal or name
  for (size_t i = 0; i < sql.size(); ++i) {
    char c = sql[i];
    if (cierre) {
      // A doubled quote, as in 'it''s', closes the literal and reopens it at the next character,
      // so it needs no case of its own.
      if (c == cierre) cierre = 0;
    } else if (c == '\'' || c == '"') {
      cierre = c;
    } else if (c == '[') {
      cierre = ']';
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      size_t fin = std::min(sql.find('\n', i), sql.size());
      salida.append(sql, i, fin - i);
      // The loop's ++i then lands on the line break, which is still examined as a possible end of
      // statement.
      i = fin - 1;
      continue;
    } else if (c == ';') {
      // The ";" itself is appended below, hence the one past the current size.
      inicio = salida.size() + 1;
    } else if (c == '\n' && EmpiezaSentencia(sql, i + 1) && SeEntiende(salida.substr(inicio))) {
      // After the line break, so that a line comment cannot swallow it.
      salida += "\n;";
      inicio = salida.size();
      continue;
    }
    salida += c;
  }
  return salida;
}

BasePlanta::~BasePlanta() {
  sqlite3_close(db_);
}

std::optional<std::string> BasePlanta::Abrir(const std::string& archivo) {
  std::lock_guard bloqueo(mutex_);
  if (sqlite3_open(archivo.c_str(), &db_) != SQLITE_OK) {
    // SQLite hands back a handle even when opening fails, except when memory runs out. The message
    // belongs to that handle, so it is copied before the close.
    std::string error = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    return error;
  }
  // Another program (the acquisition side, a test) may hold the same file.
  sqlite3_busy_timeout(db_, 5000);
  char* error = nullptr;
  // "if not exists" keeps the rows of a file that already has the tables.
  if (sqlite3_exec(db_, kEsquema, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string texto = error ? error : sqlite3_errmsg(db_);
    sqlite3_free(error);
    return texto;
  }
  return std::nullopt;
}

std::optional<std::string> BasePlanta::Ejecutar(const std::string& sql) {
  std::lock_guard bloqueo(mutex_);
  if (!db_) return std::string("database not open");
  char* error = nullptr;
  // Execution stops at the first statement that fails. Those before it stay applied unless the
  // batch itself opened a transaction.
  if (sqlite3_exec(db_, SepararLineas(sql).c_str(), nullptr, nullptr, &error) == SQLITE_OK) {
    return std::nullopt;
  }
  std::string texto = error ? error : sqlite3_errmsg(db_);
  sqlite3_free(error);
  return texto;
}

// A query that cannot be compiled gives an empty result, just like one without rows. The text does
// not go through SepararLineas, and only its first statement runs.
std::vector<std::vector<std::string>> BasePlanta::Consultar(const std::string& sql) {
  std::lock_guard bloqueo(mutex_);
  std::vector<std::vector<std::string>> filas;
  sqlite3_stmt* consulta = nullptr;
  if (!db_ || sqlite3_prepare_v2(db_, sql.c_str(), -1, &consulta, nullptr) != SQLITE_OK) {
    return filas;
  }
  while (sqlite3_step(consulta) == SQLITE_ROW) {
    auto& fila = filas.emplace_back();
    for (int i = 0; i < sqlite3_column_count(consulta); ++i) {
      // The pointer is good only until the next step, so the text is copied into the row at once.
      auto* texto = reinterpret_cast<const char*>(sqlite3_column_text(consulta, i));
      fila.emplace_back(texto ? texto : "");
    }
  }
  sqlite3_finalize(consulta);
  return filas;
}

// At each ".dbo." it walks back over the name in front and leaves both out: "from
// nodera.dbo.zq_panel" becomes "from zq_panel". The walk stops at copiado, so text already dealt
// with is not taken twice.
std::string SinCalificadorServidor(const std::string& sql) {
  auto esNombre = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  std::string salida;
  size_t copiado = 0;
  for (size_t i = 0; i + 5 <= sql.size(); ++i) {
    if (strncasecmp(sql.c_str() + i, ".dbo.", 5) != 0) continue;
    size_t inicio = i;
    while (inicio > copiado && esNombre(sql[inicio - 1])) --inicio;
    // Without a plain name in front, as in "[nodera].dbo.", the text stays as it is.
    if (inicio == i) continue;
    salida.append(sql, copiado, inicio - copiado);
    copiado = i + 5;
    i += 4;
  }
  return salida + sql.substr(copiado);
}

}  // namespace zunel::simweb
