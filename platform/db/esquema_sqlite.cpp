#include "platform/db/esquema_sqlite.h"

namespace zunel {
namespace {

// Column names as the programs' statements spell them; SQLite matches them in any case.
constexpr std::string_view kPlanta[] = {
    "CREATE TABLE IF NOT EXISTS ZUNELLECTURAS (LecturaDirModulo INTEGER, LecturaDirtipo INTEGER,"
    " LecturaValor INTEGER, LecturaError INTEGER)",
    // Every cycle updates each point by this pair.
    "CREATE INDEX IF NOT EXISTS ZUNELLECTURAS_punto ON ZUNELLECTURAS (LecturaDirModulo,"
    " LecturaDirtipo)",
    "CREATE TABLE IF NOT EXISTS ZUNELULTIMAFECHA (UltimaFechaID INTEGER PRIMARY KEY,"
    " UltimaFechaDia INTEGER, UltimaFechaMes INTEGER, UltimaFechaAno INTEGER,"
    " UltimaFechaHor INTEGER, UltimaFechaMin INTEGER, UltimaFechaSeg INTEGER)",
    // The time stamp is an UPDATE of row 1: without the row it would change nothing.
    "INSERT INTO ZUNELULTIMAFECHA (UltimaFechaID, UltimaFechaDia, UltimaFechaMes, UltimaFechaAno,"
    " UltimaFechaHor, UltimaFechaMin, UltimaFechaSeg) SELECT 1, 0, 0, 0, 0, 0, 0"
    " WHERE NOT EXISTS (SELECT 1 FROM ZUNELULTIMAFECHA WHERE UltimaFechaID = 1)",
    // The value is read as text: the queue's writer may put anything there.
    "CREATE TABLE IF NOT EXISTS zunelescrituras (escrituradirmodulo INTEGER,"
    " escrituradirmemoria INTEGER, escrituravalor TEXT)",
    "CREATE TABLE IF NOT EXISTS zq_sensorxcamara (LecturaDirModulo INTEGER, LecturaDirTipo INTEGER,"
    " id_camara INTEGER, id_status TEXT, Nombre_modulo TEXT, limite_minimo INTEGER,"
    " limite_maximo INTEGER, orden INTEGER, Posicion INTEGER, tipo_escala INTEGER,"
    " solo_lectura INTEGER)",
    "CREATE INDEX IF NOT EXISTS zq_sensorxcamara_punto ON zq_sensorxcamara (LecturaDirModulo,"
    " LecturaDirTipo)",
    "CREATE TABLE IF NOT EXISTS zq_configuracion (id_configuracion TEXT, valor TEXT)",
    "CREATE TABLE IF NOT EXISTS zq_camara (id_camara INTEGER, nombre_camara TEXT,"
    " estado_actual TEXT, tipo_camara TEXT, proceso_actual INTEGER, posicion_puerta TEXT,"
    " x INTEGER, y INTEGER, w INTEGER, h INTEGER, maxpallet REAL, panel_direccion INTEGER,"
    " rotacion_direccion INTEGER, rotacion_valor INTEGER)",
    "CREATE TABLE IF NOT EXISTS zq_panel (direccion INTEGER, nombre TEXT, cambiado TEXT,"
    " id INTEGER, valor INTEGER, valor_anterior INTEGER)",
    // Only ever emptied by the configuration tool: no statement names a column of it.
    "CREATE TABLE IF NOT EXISTS zq_sensorxproceso (id_sensorxproceso INTEGER PRIMARY KEY)",
};

constexpr std::string_view kVivo[] = {
    "CREATE TABLE IF NOT EXISTS temperaturas_actuales (slave INTEGER, address INTEGER,"
    " valor INTEGER, fecha TEXT)",
    "CREATE INDEX IF NOT EXISTS temperaturas_actuales_punto ON temperaturas_actuales (slave,"
    " address)",
};

}  // namespace

std::span<const std::string_view> SentenciasEsquema(EsquemaBase esquema) {
  if (esquema == EsquemaBase::Vivo) return kVivo;
  return kPlanta;
}

}  // namespace zunel
