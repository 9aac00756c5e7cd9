#pragma once
// BaseDatos on Qt Sql. Provider "SQLite" is QSQLITE on a file; every other provider is SQL
// Server through QODBC, unixODBC and FreeTDS.
//
// SQLite: at every Abrir the file gets the tables of its EsquemaBase that it lacks (inside
// BEGIN IMMEDIATE, so Abrir waits for another writer like any write), a write-ahead log so
// other programs read while we write, and a lock wait of kEsperaOcupadaSqlite; `espera` is not
// used. Ejecutar runs ONE statement a text: QSQLITE refuses a text holding a second statement
// ("Unable to execute multiple statements at a time") and runs none of it; a trailing ";" is
// fine. While the file is gone or cannot be written, statements fail (reads only when gone).
//
// SQL Server: the connection string comes from CadenaOdbc; `espera` is the login time-out.
// Ejecutar sends a batch as one text and reads its results to the end, so a later statement's
// fault is reported. Reading stops at the first fault (Qt cannot step past it); the server may
// then cancel the statements after the failing one.
//
// Results are read whole when Consultar runs (ResultadoEstatico) and may outlive the
// connection. One instance is one connection, on the thread that made it.

#include <QSqlDatabase>
#include <chrono>
#include <functional>

#include "platform/base_datos.h"

class QSqlError;
class QSqlQuery;

namespace zunel {

// Shorter than one acquisition cycle, so a locked file costs a pass, never the timer.
inline constexpr std::chrono::milliseconds kEsperaOcupadaSqlite{500};

using ConstructorCadenaOdbc =
    std::function<std::optional<std::string>(const ParametrosConexion&, std::string* error)>;

class BaseDatosQt final : public BaseDatos {
 public:
  BaseDatosQt();
  // Tests only: the ODBC path on another connection string (the SQLite ODBC driver's).
  explicit BaseDatosQt(ConstructorCadenaOdbc cadenaOdbc);
  ~BaseDatosQt() override;
  BaseDatosQt(const BaseDatosQt&) = delete;
  BaseDatosQt& operator=(const BaseDatosQt&) = delete;

  bool Abrir(const ParametrosConexion& parametros, std::chrono::seconds espera) override;
  void Cerrar() override;
  bool EstaAbierta() const override;
  // The engine of the last Abrir's provider, SqlServer before any.
  MotorBase Motor() const override;
  std::filesystem::path RutaArchivo() const override;

  bool Ejecutar(const std::string& sql) override;
  // Prepared, the values bound as strings (NULL for nullopt).
  bool EjecutarConValores(const std::string& sql,
                          const std::vector<std::optional<std::string>>& valores) override;
  std::unique_ptr<ResultadoConsulta> Consultar(const std::string& sql) override;

  bool IniciarTransaccion() override;
  bool Confirmar() override;
  void Deshacer() override;

  // The text of the last fault since Abrir, kept until the next one.
  std::string UltimoError() const override;

 private:
  bool AbrirSqlite(const ParametrosConexion& parametros);
  bool AbrirOdbc(const ParametrosConexion& parametros, std::chrono::seconds espera);
  bool PrepararSqlite(EsquemaBase esquema);
  bool EsquemaCompleto(EsquemaBase esquema);
  // Open, and for SQLite the file still there (and writable when `escribir`).
  bool Utilizable(bool escribir);
  // Reads a batch's results to the end on SQL Server, where later faults show only there.
  bool Terminar(QSqlQuery& q);
  bool Fallo(std::string texto);
  bool Fallo(const QSqlError& error);

  ConstructorCadenaOdbc cadenaOdbc_;
  QString nombre_;  // this instance's own connection name
  QSqlDatabase db_;
  MotorBase motor_ = MotorBase::SqlServer;
  std::filesystem::path ruta_;
  QString archivo_;             // ruta_ for QFileInfo; empty on SQL Server
  bool enTransaccion_ = false;  // SQLite: inside our BEGIN IMMEDIATE
  std::string error_;
};

}  // namespace zunel
