#include "platform/db/base_datos_qt.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <atomic>

#include "platform/db/cadena_odbc.h"
#include "platform/db/esquema_sqlite.h"
#include "platform/db/resultado_estatico.h"

namespace zunel {
namespace {

constexpr const char* kNoAbierta = "the database connection is not open";

QString NombreNuevo() {
  static std::atomic<unsigned long long> siguiente{0};
  return QStringLiteral("zunel-base-datos-%1").arg(siguiente++);
}

// A driver could echo what it was given; the password must not reach a message box or log.
// A password of a few letters would mask half the words of a message and is not searched.
std::string SinClave(std::string texto, const std::string& clave) {
  if (clave.size() < 4) return texto;
  for (size_t i = texto.find(clave); i != std::string::npos; i = texto.find(clave, i + 4)) {
    texto.replace(i, clave.size(), "****");
  }
  return texto;
}

}  // namespace

BaseDatosQt::BaseDatosQt() : BaseDatosQt(CadenaOdbc) {}

BaseDatosQt::BaseDatosQt(ConstructorCadenaOdbc cadenaOdbc)
    : cadenaOdbc_(std::move(cadenaOdbc)), nombre_(NombreNuevo()) {}

BaseDatosQt::~BaseDatosQt() {
  Cerrar();
}

bool BaseDatosQt::Abrir(const ParametrosConexion& p, std::chrono::seconds espera) {
  Cerrar();
  error_.clear();
  motor_ = MotorDeProveedor(p.proveedor);
  return motor_ == MotorBase::SQLite ? AbrirSqlite(p) : AbrirOdbc(p, espera);
}

bool BaseDatosQt::AbrirSqlite(const ParametrosConexion& p) {
  if (p.base.empty()) return Fallo("no database file named");
  std::filesystem::path ruta = p.base;
  if (ruta.is_relative()) ruta = p.carpeta / ruta;
  const QString archivo = QString::fromStdU16String(ruta.u16string());
  // SQLite would open such a file read-only without a word, and fail only at the first write.
  if (const QFileInfo info(archivo); info.exists() && !info.isWritable()) {
    return Fallo("the database file " + ruta.string() + " cannot be written");
  }
  // SQLite makes a new file 0644 whatever the umask; made here, the umask decides, so that an
  // installation's group can write it too. Its journals take the file's mode.
  if (int fd = ::open(ruta.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); fd >= 0)
    ::close(fd);

  db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre_);
  if (!db_.isValid()) {
    Cerrar();
    return Fallo("the Qt SQLite driver (QSQLITE) is not available");
  }
  db_.setDatabaseName(archivo);
  db_.setConnectOptions(
      QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kEsperaOcupadaSqlite.count()));
  if (!db_.open()) {
    Fallo(db_.lastError());
    Cerrar();
    return false;
  }
  if (!PrepararSqlite(p.esquema)) {
    Cerrar();
    return false;
  }
  ruta_ = ruta;
  archivo_ = archivo;
  return true;
}

bool BaseDatosQt::EsquemaCompleto(EsquemaBase esquema) {
  auto nombres = Consultar("SELECT lower(name) AS name FROM sqlite_master");
  if (!nombres) return false;
  std::vector<std::string> existentes;
  for (; !nombres->Fin(); nombres->Siguiente())
    existentes.push_back(nombres->Texto("name").value_or(""));
  for (const std::string_view sentencia : SentenciasEsquema(esquema)) {
    constexpr std::string_view kSiNoExiste = "IF NOT EXISTS ";
    const size_t p = sentencia.find(kSiNoExiste);
    if (p == std::string_view::npos) continue;
    std::string nombre(sentencia.substr(p + kSiNoExiste.size()));
    nombre = nombre.substr(0, nombre.find(' '));
    for (char& c : nombre) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (std::find(existentes.begin(), existentes.end(), nombre) == existentes.end()) return false;
  }
  if (esquema == EsquemaBase::Planta) {
    auto fila = Consultar("SELECT 1 AS hay FROM ZUNELULTIMAFECHA WHERE UltimaFechaID = 1");
    if (!fila || fila->Fin()) return false;
  }
  return true;
}

bool BaseDatosQt::PrepararSqlite(EsquemaBase esquema) {
  // The mode stays in the file; readers then never block our commit, nor we theirs.
  const auto modo = Consultar("PRAGMA journal_mode=WAL");
  if (!modo) return false;
  const std::string actual = modo->Texto("journal_mode").value_or("");
  if (actual != "wal") {
    return Fallo("the database file cannot keep a write-ahead log (journal mode \"" + actual +
                 "\")");
  }
  // A complete file needs no write: a reconnection must not wait behind another writer.
  if (EsquemaCompleto(esquema)) return true;
  if (!IniciarTransaccion()) return false;
  for (const std::string_view sentencia : SentenciasEsquema(esquema)) {
    if (!Ejecutar(std::string(sentencia))) {
      const std::string motivo = error_;
      Deshacer();
      return Fallo(motivo);
    }
  }
  return Confirmar();
}

bool BaseDatosQt::AbrirOdbc(const ParametrosConexion& p, std::chrono::seconds espera) {
  std::string motivo;
  std::optional<std::string> cadena = cadenaOdbc_(p, &motivo);
  if (!cadena) return Fallo(SinClave(motivo, p.clave));

  db_ = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), nombre_);
  if (!db_.isValid()) {
    Cerrar();
    return Fallo("the Qt ODBC driver (QODBC) is not available");
  }
  // Everything goes in the string: Qt appends setUserName/setPassword values unescaped.
  db_.setDatabaseName(QString::fromStdString(*cadena));
  std::fill(cadena->begin(), cadena->end(), '\0');
  const long long segundos = std::max<long long>(espera.count(), 1);
  db_.setConnectOptions(
      QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_ODBC_VERSION=SQL_OV_ODBC3").arg(segundos));
  const bool abierta = db_.open();
  // Nothing needs the string once connected, so nothing can show it later.
  db_.setDatabaseName(QString());
  if (!abierta) {
    const QSqlError e = db_.lastError();
    Cerrar();
    Fallo(e);
    error_ = SinClave(error_, p.clave);
    return false;
  }
  return true;
}

void BaseDatosQt::Cerrar() {
  if (db_.isValid()) db_.close();
  // No copy of the connection may be left when it is removed; our queries never outlive a call.
  db_ = QSqlDatabase();
  if (QSqlDatabase::contains(nombre_)) QSqlDatabase::removeDatabase(nombre_);
  ruta_.clear();
  archivo_.clear();
  enTransaccion_ = false;
}

bool BaseDatosQt::Utilizable(bool escribir) {
  if (!EstaAbierta()) return Fallo(kNoAbierta);
  // Inside our transaction nothing reaches the file before COMMIT, which checks again.
  if (archivo_.isEmpty() || enTransaccion_) return true;
  // An unlinked file still takes writes into its write-ahead log, which the next open never
  // sees; a file made read-only would only fail at its next open. Both fail now instead.
  const QFileInfo info(archivo_);
  if (!info.exists()) return Fallo("the database file " + ruta_.string() + " is gone");
  if (escribir && !info.isWritable()) {
    return Fallo("the database file " + ruta_.string() + " cannot be written");
  }
  return true;
}

bool BaseDatosQt::EstaAbierta() const {
  return db_.isValid() && db_.isOpen();
}

MotorBase BaseDatosQt::Motor() const {
  return motor_;
}

std::filesystem::path BaseDatosQt::RutaArchivo() const {
  return ruta_;
}

bool BaseDatosQt::Ejecutar(const std::string& sql) {
  if (!Utilizable(true)) return false;
  QSqlQuery q(db_);
  // A scrollable cursor would make FreeTDS run the text as a server cursor, which takes no batch.
  q.setForwardOnly(true);
  if (!q.exec(QString::fromStdString(sql))) return Fallo(q.lastError());
  return Terminar(q);
}

bool BaseDatosQt::EjecutarConValores(const std::string& sql,
                                     const std::vector<std::optional<std::string>>& valores) {
  if (!Utilizable(true)) return false;
  QSqlQuery q(db_);
  q.setForwardOnly(true);
  if (!q.prepare(QString::fromStdString(sql))) return Fallo(q.lastError());
  for (const auto& valor : valores) {
    // fromStdString keeps the whole length, so a NUL inside a value is bound too.
    q.addBindValue(valor ? QVariant(QString::fromStdString(*valor))
                         : QVariant(QMetaType(QMetaType::QString)));
  }
  if (!q.exec()) return Fallo(q.lastError());
  return Terminar(q);
}

bool BaseDatosQt::Terminar(QSqlQuery& q) {
  if (motor_ != MotorBase::SqlServer) return true;
  // SQL Server reports a later statement's fault only when its result is reached, and may
  // cancel the rest of a batch whose results are dropped.
  while (q.nextResult()) {
  }
  if (q.lastError().isValid()) return Fallo(q.lastError());
  return true;
}

std::unique_ptr<ResultadoConsulta> BaseDatosQt::Consultar(const std::string& sql) {
  if (!Utilizable(false)) return nullptr;
  QSqlQuery q(db_);
  q.setForwardOnly(true);
  // Numbers come back as the server's own text, not through a double.
  q.setNumericalPrecisionPolicy(QSql::HighPrecision);
  if (!q.exec(QString::fromStdString(sql))) {
    Fallo(q.lastError());
    return nullptr;
  }
  auto r = ResultadoEstatico::Leer(q);
  if (!r) Fallo(q.lastError());
  return r;
}

bool BaseDatosQt::IniciarTransaccion() {
  if (!Utilizable(true)) return false;
  if (motor_ == MotorBase::SqlServer) return db_.transaction() || Fallo(db_.lastError());
  // Takes the write lock now, so a busy file fails here and not at COMMIT.
  enTransaccion_ = Ejecutar("BEGIN IMMEDIATE");
  return enTransaccion_;
}

bool BaseDatosQt::Confirmar() {
  if (!EstaAbierta()) return Fallo(kNoAbierta);
  enTransaccion_ = false;
  const bool hecho =
      motor_ == MotorBase::SQLite ? Ejecutar("COMMIT") : (db_.commit() || Fallo(db_.lastError()));
  // A failed COMMIT leaves the transaction open, holding the write lock.
  if (!hecho) Deshacer();
  return hecho;
}

void BaseDatosQt::Deshacer() {
  enTransaccion_ = false;
  if (!EstaAbierta()) return;
  // With no transaction open the rollback fails; that is not a fault of the caller's.
  if (motor_ == MotorBase::SQLite) {
    QSqlQuery q(db_);
    q.exec(QStringLiteral("ROLLBACK"));
  } else {
    db_.rollback();
  }
}

std::string BaseDatosQt::UltimoError() const {
  return error_;
}

bool BaseDatosQt::Fallo(std::string texto) {
  error_ = std::move(texto);
  return false;
}

bool BaseDatosQt::Fallo(const QSqlError& e) {
  QString motor = e.databaseText().trimmed();
  // SQLite's text for a statement that QSQLITE itself refused.
  if (motor == QStringLiteral("not an error")) motor.clear();
  const QString qt = e.driverText().trimmed();
  QString texto = qt.isEmpty() ? motor : motor.isEmpty() ? qt : qt + QStringLiteral(": ") + motor;
  if (texto.isEmpty()) texto = QStringLiteral("unknown database fault");
  return Fallo(texto.toStdString());
}

}  // namespace zunel
