/*
 * Measures the data and the log, shows both in TextSizeDB and shrinks the log once it reaches
 * kLimiteLogMb. RevisarTamanoBase drives it; the engine decides whether sizes come from files on
 * disk or from the server's page counts. A size that cannot be read counts as 0, so it does not
 * trigger a shrink.
 */
#include "store/tamano_base.h"

#include <filesystem>

#include "platform/numeros.h"

namespace zunel {
namespace {

// The statements name the production database, whatever the configured name.
constexpr const char* kSqlLog =
    "SELECT size From sys.master_files WHERE DB_NAME(database_id) = 'nodera' and  type_desc='LOG' ";
constexpr const char* kSqlDatos =
    "SELECT size From sys.master_files WHERE DB_NAME(database_id) = 'nodera' and type_desc='ROWS'";
// The order matters: under SIMPLE recovery the server can release used log space, which gives
// SHRINKFILE something to free; FULL is restored last.
constexpr const char* kSqlReducir =
    "ALTER DATABASE [nodera] SET RECOVERY SIMPLE \r\n"
    "DBCC SHRINKFILE(N'nodera_log') \r\n"
    "EXEC sp_helpdb [nodera]\r\n"
    "ALTER DATABASE [nodera] SET RECOVERY FULL \r\n";

double TamanoArchivo(const std::filesystem::path& ruta) {
  std::error_code ec;
  auto n = std::filesystem::file_size(ruta, ec);
  return ec ? 0.0 : static_cast<double>(n);
}

}  // namespace

// 1000 pages give 7.8125, then 78.125 tenths, rounded to 78: the result is 7.8.
double TamanoBase::MegasDePaginas(double paginas) {
  return RedondearPar(paginas / 1024 * 8 * 10) / 10;
}

// 1310720 bytes are 1.25 MB, or 12.5 tenths, which round to the even 12: the result is 1.2.
double TamanoBase::MegasDeBytes(double bytes) {
  return RedondearPar(bytes / (1024.0 * 1024.0) * 10) / 10;
}

std::string TamanoBase::TextoMegas(double megas) const {
  return TextoNumero(megas, 15, SeparadorDecimal);
}

double TamanoBase::LeerPaginas(const std::string& sql) {
  auto consulta = c_.Conexion.Consultar(sql);
  if (!consulta || consulta->Fin()) return 0;
  auto texto = consulta->Texto("size");
  return texto ? MegasDePaginas(NumeroInicial(*texto)) : 0;
}

// The embedded database: the file and its write-ahead log.
double TamanoBase::TamanoLog() {
  if (c_.Conexion.Motor() == MotorBase::SQLite) {
    auto ruta = c_.Conexion.RutaArchivo();
    return ruta.empty() ? 0 : MegasDeBytes(TamanoArchivo(ruta.string() + "-wal"));
  }
  return LeerPaginas(kSqlLog);
}

double TamanoBase::TamanoDatos() {
  if (c_.Conexion.Motor() == MotorBase::SQLite) {
    auto ruta = c_.Conexion.RutaArchivo();
    return ruta.empty() ? 0 : MegasDeBytes(TamanoArchivo(ruta));
  }
  return LeerPaginas(kSqlDatos);
}

void TamanoBase::Reducir() {
  if (c_.Conexion.Motor() == MotorBase::SQLite) {
    // Asks SQLite to copy the write-ahead log into the database file and then cut the log to zero
    // length.
    c_.Conexion.Ejecutar("PRAGMA wal_checkpoint(TRUNCATE)");
  } else {
    c_.Conexion.Ejecutar(kSqlReducir);
  }
}

void TamanoBase::RevisarTamanoBase() {
  auto& texto = c_.controles.TextSizeDB;
  const double log = TamanoLog();
  const double datos = TamanoDatos();
  texto[0] = TextoMegas(datos) + "Mb de 2000Mb";
  texto[1] = TextoMegas(log) + "Mb de 160Mb";
  // A log of exactly 160 goes on to the shrink.
  if (log < kLimiteLogMb) return;

  // Whatever leaves the shrink, even an exception, the timer runs again after it.
  struct Reanudar {
    bool& habilitado;
    ~Reanudar() { habilitado = true; }
  } reanudar{c_.controlesAdquisicion.Timer1Habilitado};
  c_.controlesAdquisicion.Timer1Habilitado = false;
  Reducir();
  const double despues = TamanoLog();
  texto[1] = TextoMegas(log) + " -> " + TextoMegas(despues) + "Mb de 160Mb";
}

}  // namespace zunel
