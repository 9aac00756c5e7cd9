#pragma once
// A SQL database as the data store needs it: one connection, statements, read-only results.

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zunel {

enum class MotorBase { SQLite, SqlServer };

// Which tables a new SQLite file gets.
enum class EsquemaBase {
  Planta,  // the acquisition and plant tables
  Vivo,    // the live table temperaturas_actuales alone
};

struct ParametrosConexion {
  std::string proveedor;  // "SQLite" (any case) or an OLE DB provider name: SQL Server
  std::string usuario;
  std::string clave;
  std::string servidor;
  std::string base;  // SQLite: the file name, relative names in `carpeta`
  std::string controladorOdbc = "FreeTDS";
  std::filesystem::path carpeta;
  EsquemaBase esquema = EsquemaBase::Planta;
};

class ResultadoConsulta {
 public:
  virtual ~ResultadoConsulta() = default;
  // True once past the last row (at once for an empty result).
  virtual bool Fin() const = 0;
  // False on a fault; Fin() is then true.
  virtual bool Siguiente() = 0;
  // The named column of the current row (any letter case) as text; nullopt for NULL, an
  // unknown column or no current row.
  virtual std::optional<std::string> Texto(std::string_view columna) const = 0;
};

class BaseDatos {
 public:
  virtual ~BaseDatos() = default;
  // Closes, then opens. A SQLite file gets the schema when it lacks it. False on a fault,
  // whose text is UltimoError().
  virtual bool Abrir(const ParametrosConexion& parametros, std::chrono::seconds espera) = 0;
  virtual void Cerrar() = 0;
  virtual bool EstaAbierta() const = 0;
  virtual MotorBase Motor() const = 0;
  // The SQLite file while open; empty otherwise.
  virtual std::filesystem::path RutaArchivo() const = 0;

  // A statement (or a batch) that returns no rows. False on a fault.
  virtual bool Ejecutar(const std::string& sql) = 0;
  // One statement with a "?" for each value, bound in order as text, nullopt as NULL: values
  // from outside never become part of the statement. False on a fault.
  virtual bool EjecutarConValores(const std::string& sql,
                                  const std::vector<std::optional<std::string>>& valores) = 0;
  // A read-only result; nullptr on a fault.
  virtual std::unique_ptr<ResultadoConsulta> Consultar(const std::string& sql) = 0;

  // SQLite starts with BEGIN IMMEDIATE. A commit that fails is rolled back, never left open.
  virtual bool IniciarTransaccion() = 0;
  virtual bool Confirmar() = 0;
  virtual void Deshacer() = 0;

  virtual std::string UltimoError() const = 0;
};

}  // namespace zunel
