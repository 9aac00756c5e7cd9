#pragma once
// Helpers for the tests of the SQLite path: parameters, raw set-up, reading a column.

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <filesystem>
#include <optional>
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

// Values bound to "?" reach a zunelescrituras table (which must be empty) as they are, and a
// delete by bound values removes exactly the row they match, NULL matched by IS NULL.
inline void ComprobarValoresLigados(BaseDatos& db, const std::string& otroValor) {
  using Valor = std::optional<std::string>;
  const std::vector<Valor> valores[] = {
      {"1", "10", "a'b"},
      {"1", "11", otroValor},
      {"1", "12", "x\r\n"},
      {"1", "13", std::nullopt},
      {"1", "14", "'); delete from zunelescrituras; --"},
  };
  for (const auto& v : valores) {
    EXPECT_TRUE(db.EjecutarConValores("insert into zunelescrituras values (?, ?, ?)", v))
        << db.UltimoError();
  }
  const char* cola = "SELECT * from zunelescrituras order by escrituradirmemoria";
  EXPECT_EQ(Columna(db, cola, "escrituravalor"),
            (std::vector<std::string>{"a'b", otroValor, "x\r\n", "<null>",
                                      "'); delete from zunelescrituras; --"}));
  const char* borrar =
      "DELETE FROM zunelescrituras WHERE escrituradirmodulo = ? AND escrituradirmemoria = ? AND "
      "escrituravalor = ?";
  EXPECT_TRUE(db.EjecutarConValores(borrar, {"1", "11", otroValor})) << db.UltimoError();
  EXPECT_TRUE(db.EjecutarConValores(borrar, {"1", "12", "x"})) << db.UltimoError();  // no row
  EXPECT_TRUE(
      db.EjecutarConValores("DELETE FROM zunelescrituras WHERE escrituradirmodulo = ? AND "
                            "escrituradirmemoria = ? AND escrituravalor IS NULL",
                            {"1", "13"}))
      << db.UltimoError();
  EXPECT_EQ(Columna(db, cola, "escrituradirmemoria"), (std::vector<std::string>{"10", "12", "14"}));
  EXPECT_FALSE(db.EjecutarConValores("DELETE FROM no_existe WHERE a = ?", {"1"}));
  EXPECT_FALSE(db.UltimoError().empty());
}

}  // namespace zunel::prueba
