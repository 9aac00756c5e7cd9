#pragma once
// The plant database behind simweb's gateway page: a SQLite file with the plant tables.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace zunel::simweb {

class BasePlanta {
 public:
  BasePlanta() = default;
  BasePlanta(const BasePlanta&) = delete;
  BasePlanta& operator=(const BasePlanta&) = delete;
  ~BasePlanta();

  // Opens or creates the file and creates the plant tables that are missing; an error text on
  // failure.
  std::optional<std::string> Abrir(const std::string& archivo);

  // Runs a batch of statements (UTF-8), ended by ";" or, as T-SQL allows, by line breaks; the
  // database's error text when one of them fails.
  std::optional<std::string> Ejecutar(const std::string& sql);

  // Every row of a query, its columns as texts (NULL as empty), for checks.
  std::vector<std::vector<std::string>> Consultar(const std::string& sql);

 private:
  // T-SQL lets a line break end a statement; SQLite needs a ";". One goes in at each line break
  // (outside quotes and comments) that is followed by a statement keyword and ends a statement
  // SQLite can parse.
  std::string SepararLineas(const std::string& sql);
  bool SeEntiende(const std::string& sentencia);

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
};

// SQL Server names a table as database.schema.table ("nodera.dbo.zq_panel"); SQLite knows only
// the table, so the "name.dbo." qualifier is dropped before a batch runs.
std::string SinCalificadorServidor(const std::string& sql);

}  // namespace zunel::simweb
