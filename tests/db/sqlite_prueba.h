#pragma once
// Helpers for the tests of the SQLite path: parameters, raw set-up, reading a column.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/db/base_datos_qt.h"
#include "tests/support/carpeta_temporal.h"

namespace zunel::prueba {

inline ParametrosConexion ParametrosSqlite(const std::filesystem::path& carpeta,
                                           EsquemaBase esquema = EsquemaBase::Planta,
                                           std::string base = "nodera.db") {
  ParametrosConexion p;
  p.proveedor = "SQLite";
  p.base = std::move(base);
  p.carpeta = carpeta;
  p.esquema = esquema;
  return p;
}

// Runs statements on the file through a bare QSQLITE connection, as another program would;
// the first fault's text, empty when all ran.
inline std::string EjecutarCrudo(const std::filesystem::path& archivo,
                                 const std::vector<std::string>& sentencias) {
  std::string fallo;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "prueba-cruda");
    db.setDatabaseName(QString::fromStdString(archivo.string()));
    if (!db.open()) fallo = db.lastError().text().toStdString();
    for (const auto& s : sentencias) {
      QSqlQuery q(db);
      if (fallo.empty() && !q.exec(QString::fromStdString(s))) {
        fallo = s + ": " + q.lastError().text().toStdString();
      }
    }
    db.close();
  }
  QSqlDatabase::removeDatabase("prueba-cruda");
  return fallo;
}

// The named column of every row, NULL as "<null>"; {"<fault>"} when the query fails.
inline std::vector<std::string> Columna(BaseDatos& db, const std::string& sql,
                                        std::string_view columna) {
  auto r = db.Consultar(sql);
  if (!r) return {"<fault>"};
  std::vector<std::string> valores;
  for (; !r->Fin(); r->Siguiente()) valores.push_back(r->Texto(columna).value_or("<null>"));
  return valores;
}

}  // namespace zunel::prueba
