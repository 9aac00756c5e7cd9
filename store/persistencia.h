#pragma once
// Writing the point table into the database: every cycle, and after a new point list.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/archivo_saf.h"
#include "store/conexion_base.h"
#include "store/contexto_datos.h"

namespace zunel {

class Persistencia {
 public:
  using PublicarFecha = std::function<void(const FechaHora&)>;
  Persistencia(ContextoDatos& c, ConexionBase& conexion, ArchivoSaf& saf, PublicarFecha publicar);

  // Once per cycle. A fault ends the pass (what it wrote stays) and reconnects; so does an
  // exception, which is logged as urgent and rolls the pass back.
  void GuardarLecturas();
  // Rebuilds ZUNELLECTURAS from the point table in one transaction; the fault's text when the
  // database refused it, and then nothing changed. The start-up loads only the points that have
  // a row in zq_sensorxcamara: on the embedded database, which nobody else fills, each point
  // without one gets it in the same transaction (named by `nombre`, the other columns as the
  // configuration tool makes them); existing rows are never changed.
  using NombreSensor = std::function<std::string(int16_t modulo, int16_t tipo)>;
  std::optional<std::string> ReiniciarLecturas(const NombreSensor& nombre = {});
  // The points of the table that the next start will not load, as (module, type): those
  // without a row in zq_sensorxcamara. Empty also when the database cannot be asked.
  std::vector<std::pair<int16_t, int16_t>> PuntosSinSensor();

  // The step limit of point i against its history, which it shifts.
  int16_t ValorGuardado(int i, bool limitar);
  std::string SentenciaFecha(const FechaHora& f) const;

  // Off only to measure what the single transaction saves.
  bool UnaTransaccionPorPasada = true;

 private:
  // The pass's statements and the export file; false on a fault.
  bool Pasada(const FechaHora& ahora);
  // Runs on Conexion when it is open, else logs that nothing was saved. False on a fault.
  bool EjecutarSiAbierta(const std::string& sql);

  ContextoDatos& c_;
  ConexionBase& conexion_;
  ArchivoSaf& saf_;
  PublicarFecha publicar_;
};

}  // namespace zunel
