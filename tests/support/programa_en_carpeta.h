#pragma once
// A built program copied into a program folder of its own and run there offscreen, against
// simulated serial lines and an embedded database.

#include <QProcess>
#include <QString>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/base_datos_qt.h"

namespace zunel::prueba {

// Settings that start reading at once, on the given lines and the embedded database.
inline void EscribirAjustesPravik(const std::filesystem::path& carpeta, const std::string& com,
                                  const std::string& com2, const std::string& ajustes) {
  std::ofstream(carpeta / "pravik.ini")
      << "[Configuracion]\nlectura_inicio=1\ndbprovider=SQLite\n"
         "dbbase=nodera.db\ndbserver=;;\ncom="
      << com << "\ncomcfg=" << ajustes << "\ncom2=" << com2 << "\ncom2cfg=" << ajustes << "\n";
}

inline void PrepararCarpetaPravik(const std::filesystem::path& programa,
                                  const std::filesystem::path& carpeta, const std::string& com,
                                  const std::string& com2, const std::string& ajustes) {
  std::filesystem::copy_file(programa, carpeta / "pravik",
                             std::filesystem::copy_options::overwrite_existing);
  EscribirAjustesPravik(carpeta, com, com2, ajustes);
}

// One row of a table of the program folder's embedded database, its columns joined by "|";
// empty when it cannot be read.
inline std::string FilaBase(const std::filesystem::path& carpeta, const std::string& sql,
                            const std::vector<std::string>& columnas) {
  BaseDatosQt base;
  ParametrosConexion p;
  p.proveedor = "SQLite";
  p.base = "nodera.db";
  p.carpeta = carpeta;
  if (!base.Abrir(p, std::chrono::seconds(5))) return {};
  auto r = base.Consultar(sql);
  std::string fila;
  for (const std::string& c : columnas) {
    if (!fila.empty()) fila += "|";
    fila += r && !r->Fin() ? r->Texto(c).value_or("") : "";
  }
  return fila;
}

// The time stamp of the last pass, h:m:s.
inline std::string UltimaFecha(const std::filesystem::path& carpeta) {
  return FilaBase(carpeta, "select * from ZUNELULTIMAFECHA",
                  {"UltimaFechaHor", "UltimaFechaMin", "UltimaFechaSeg"});
}

// `locale`, when given, is the user's regional settings the program starts with.
inline void IniciarOffscreen(QProcess& proceso, const std::filesystem::path& carpeta,
                             const std::string& locale = {}) {
  auto entorno = QProcessEnvironment::systemEnvironment();
  entorno.insert("QT_QPA_PLATFORM", "offscreen");
  if (!locale.empty()) entorno.insert("LC_ALL", QString::fromStdString(locale));
  entorno.remove("DISPLAY");
  proceso.setProcessEnvironment(entorno);
  proceso.setWorkingDirectory(QString::fromStdString(carpeta.string()));
  proceso.setProcessChannelMode(QProcess::ForwardedChannels);
  proceso.start(QString::fromStdString((carpeta / "pravik").string()), {});
}

// An embedded database with the given points (module, type) and a sensor row for each.
inline bool CrearPlanta(const std::filesystem::path& carpeta,
                        const std::vector<std::pair<int, int>>& puntos) {
  BaseDatosQt base;
  ParametrosConexion p;
  p.proveedor = "SQLite";
  p.base = "nodera.db";
  p.carpeta = carpeta;
  if (!base.Abrir(p, std::chrono::seconds(5)) || !base.IniciarTransaccion()) return false;
  for (auto [modulo, tipo] : puntos) {
    const std::string par = std::to_string(modulo) + "," + std::to_string(tipo);
    if (!base.Ejecutar("insert into ZUNELLECTURAS values (" + par + ",0,0)") ||
        !base.Ejecutar("insert into zq_sensorxcamara (LecturaDirModulo, LecturaDirTipo, "
                       "Nombre_modulo) values (" +
                       par + ",'S" + std::to_string(modulo) + "')"))
      return false;
  }
  return base.Confirmar();
}

// The rows of ZUNELLECTURAS as "module/type=value", in type and module order.
inline std::vector<std::string> LecturasGuardadas(const std::filesystem::path& carpeta) {
  BaseDatosQt base;
  ParametrosConexion p;
  p.proveedor = "SQLite";
  p.base = "nodera.db";
  p.carpeta = carpeta;
  std::vector<std::string> filas;
  if (!base.Abrir(p, std::chrono::seconds(5))) return filas;
  auto r = base.Consultar("select * from ZUNELLECTURAS order by LecturaDirtipo, LecturaDirModulo");
  for (; r && !r->Fin(); r->Siguiente())
    filas.push_back(r->Texto("LecturaDirModulo").value_or("") + "/" +
                    r->Texto("LecturaDirtipo").value_or("") + "=" +
                    r->Texto("LecturaValor").value_or(""));
  return filas;
}

}  // namespace zunel::prueba
