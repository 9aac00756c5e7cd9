#pragma once
// A query result read whole when the query runs, like a static read-only cursor: no
// statement stays open on the connection while the caller walks the rows (SQL Server
// through FreeTDS allows one active statement a connection; SQLite's open statement would
// hold its read snapshot).

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base_datos.h"

class QSqlQuery;

namespace zunel {

class ResultadoEstatico final : public ResultadoConsulta {
 public:
  // The rows of an executed query; nullptr when fetching them faults (the fault is then the
  // query's lastError()).
  static std::unique_ptr<ResultadoEstatico> Leer(QSqlQuery& consulta);

  bool Fin() const override;
  bool Siguiente() override;
  std::optional<std::string> Texto(std::string_view columna) const override;

 private:
  std::vector<std::string> columnas_;  // lower case
  std::vector<std::vector<std::optional<std::string>>> filas_;
  size_t actual_ = 0;
};

}  // namespace zunel
