/*
 * Writes the point table into the database, either as updates once per cycle or as a full rebuild
 * after a new list. Both paths take each value through ValorGuardado, which limits sudden steps
 * and shifts the shared history in EstadoDatos, so it must run once per point and pass.
 * GuardarLecturas turns a fault or exception of Pasada into a reconnection and publishes the time
 * only after a good pass. Transaccion objects hold the statements together and roll back what is
 * left unconfirmed.
 */
#include "store/persistencia.h"

#include <exception>

#include "store/transaccion.h"

namespace zunel {

Persistencia::Persistencia(ContextoDatos& c, ConexionBase& conexion, ArchivoSaf& saf,
                           PublicarFecha publicar)
    : c_(c), conexion_(conexion), saf_(saf), publicar_(std::move(publicar)) {}

// With limit 10 and history 198, 200, a raw 230 is stored as 210; the history then becomes 200,
// 230, so a raw 232 next time is stored as it is. A limited result lies between the last raw value
// and the new one, so it fits 16 bits.
int16_t Persistencia::ValorGuardado(int i, bool limitar) {
  auto& e = c_.estado;
  const int16_t crudo = c_.tabla.Lecturas[i].Valor;
  const int ultimo = e.UltimoValor[i];
  const int diferencia = e.DiferenciaMinima;
  int guardado = crudo;
  // Without two good readings behind it there is nothing to limit against, so the raw value
  // passes, a failed one included.
  if (ultimo <= kSinLectura || e.PenultimoValor[i] <= kSinLectura) {
    guardado = crudo;
  } else if (crudo <= kSinLectura) {
    guardado = ultimo;  // one failed reading after two good passes
  } else if (limitar) {
    if (ultimo - crudo > diferencia)
      guardado = ultimo - diferencia;
    else if (ultimo - crudo < -diferencia)
      guardado = ultimo + diferencia;
  }
  // The history keeps raw values, not limited ones, and the older slot must be filled before the
  // newer is overwritten. A second failed reading in a row is therefore stored as a failure.
  e.PenultimoValor[i] = e.UltimoValor[i];
  e.UltimoValor[i] = crudo;
  return static_cast<int16_t>(guardado);
}

std::string Persistencia::SentenciaFecha(const FechaHora& f) const {
  // SQL Server takes the second run into WHERE; SQLite needs the blank.
  const char* antesDeWhere = c_.Conexion.Motor() == MotorBase::SQLite ? " " : "";
  return "Update ZUNELULTIMAFECHA    SET [UltimaFechaID] = 1      ,[UltimaFechaDia] = " +
         std::to_string(f.dia) + "      ,[UltimaFechaMes] = " + std::to_string(f.mes) +
         "      ,[UltimaFechaAno] = " + std::to_string(f.anio) +
         "      ,[UltimaFechaHor] = " + std::to_string(f.hora) +
         "      ,[UltimaFechaMin] = " + std::to_string(f.minuto) +
         "      ,[UltimaFechaSeg] = " + std::to_string(f.segundo) + antesDeWhere +
         "WHERE [UltimaFechaID]=1";
}

bool Persistencia::EjecutarSiAbierta(const std::string& sql) {
  // A closed connection does not count as a fault: the caller goes on, so Pasada still updates the
  // live table.
  if (!c_.Conexion.EstaAbierta()) {
    c_.registro.Registrar(kNoGuardado, true);
    return true;
  }
  return c_.Conexion.Ejecutar(sql);
}

void Persistencia::GuardarLecturas() {
  const FechaHora ahora = c_.reloj.HoraLocal();
  bool bien = false;
  try {
    bien = Pasada(ahora);
  } catch (const std::exception& e) {
    c_.registro.Registrar(std::string("Falla al guardar lecturas: ") + e.what(), true);
  } catch (...) {
    c_.registro.Registrar("Falla al guardar lecturas", true);
  }
  if (!bien) {
    // Pasada has returned or thrown by now, so its transactions are ended before the connection is
    // closed and opened again.
    conexion_.ConectarBaseDatos();
    return;
  }
  if (publicar_) publicar_(ahora);
}

bool Persistencia::Pasada(const FechaHora& ahora) {
  const std::string fecha = TextoFechaHora(ahora);
  const auto& tabla = c_.tabla;

  // One transaction a pass: a statement each in autocommit costs a disk sync each.
  const bool transaccion = UnaTransaccionPorPasada && c_.Conexion.EstaAbierta();
  Transaccion principal(c_.Conexion, transaccion);
  Transaccion vivo(c_.ConexionAccess, UnaTransaccionPorPasada && c_.estado.GrabarEnAccess);
  // A transaction that was asked for and did not begin is a fault: the loop is skipped and the
  // pass returns false.
  bool bien = !transaccion || principal.Abierta();

  for (int i = 0; bien && i < tabla.NumLecturas && i < TablaPuntos::kCapacidad; ++i) {
    const Lectura& p = tabla.Lecturas[i];
    // Called even for a simulated digital point, which is not written to ZUNELLECTURAS, so that
    // its history keeps moving.
    const int16_t guardado = ValorGuardado(i, true);
    const std::string modulo = std::to_string(p.DirModulo), tipo = std::to_string(p.DirTipo);
    const bool digitalSimulado = p.DirTipo == 2 && p.DirModulo >= c_.ciclo.ValorFalsoDesde;
    if (!digitalSimulado) {
      bien = EjecutarSiAbierta(
          "update ZUNELLECTURAS  set [LecturaDirModulo] = " + modulo +
          " , [LecturaDirtipo] = " + tipo + " , [LecturaValor] = " + std::to_string(guardado) +
          " , [LecturaError] = " + std::to_string(p.Errores) +
          " where [LecturaDirModulo] = " + modulo + " and [LecturaDirtipo] = " + tipo);
    }
    // The live table takes the raw value, not the limited one, and simulated digital points too.
    if (bien && c_.estado.GrabarEnAccess) {
      bien = c_.ConexionAccess.Ejecutar(
          " update temperaturas_actuales set  valor=" + std::to_string(p.Valor) + ", fecha='" +
          fecha + "' where  slave=" + modulo +
          " and  address=" + std::to_string(CodigoRegistro(p.DirTipo)));
    }
  }
  if (bien && c_.controles.CheckSAF) bien = saf_.GenerarArchivoSaf();
  // The date comes last, so it moves only when the readings and the export file went well.
  if (bien) bien = EjecutarSiAbierta(SentenciaFecha(ahora));

  // What the pass wrote before a fault is kept; an exception rolls it back.
  if (!principal.Confirmar()) bien = false;
  if (!vivo.Confirmar()) bien = false;
  return bien;
}

std::optional<std::string> Persistencia::ReiniciarLecturas(const NombreSensor& nombre) {
  auto& conexion = c_.Conexion;
  Transaccion transaccion(conexion, conexion.EstaAbierta());
  if (conexion.EstaAbierta() && !transaccion.Abierta()) return conexion.UltimoError();
  auto falla = [&]() -> std::optional<std::string> {
    // The error text is copied before the rollback, which may replace it.
    std::string error = conexion.UltimoError();
    transaccion.Deshacer();
    return error;
  };

  if (!EjecutarSiAbierta("delete from zunellecturas")) return falla();
  std::string lista;
  const auto& tabla = c_.tabla;
  for (int i = 0; i < tabla.NumLecturas && i < TablaPuntos::kCapacidad; ++i) {
    const Lectura& p = tabla.Lecturas[i];
    // Here the step limit applies to type 1 alone; the other types still get the hold over one
    // failed reading.
    const int16_t guardado = ValorGuardado(i, p.DirTipo == 1);
    if (c_.registro.GenerarLog()) lista += std::to_string(guardado) + ",";
    if (!EjecutarSiAbierta(
            "INSERT INTO ZUNELLECTURAS "
            "([LecturaDirModulo],[LecturaDirtipo],[LecturaValor],[LecturaError])  Values (" +
            std::to_string(p.DirModulo) + "," + std::to_string(p.DirTipo) + "," +
            std::to_string(guardado) + "," + std::to_string(p.Errores) + ")"))
      return falla();
  }
  c_.registro.Registrar(lista, false);
  if (conexion.EstaAbierta() && conexion.Motor() == MotorBase::SQLite) {
    for (int i = 0; i < tabla.NumLecturas && i < TablaPuntos::kCapacidad; ++i) {
      const Lectura& p = tabla.Lecturas[i];
      const std::string m = std::to_string(p.DirModulo), t = std::to_string(p.DirTipo);
      const std::string texto = nombre ? nombre(p.DirModulo, p.DirTipo) : "Punto " + m;
      // The name is bound, never part of the statement.
      if (!conexion.EjecutarConValores(
              "INSERT INTO zq_sensorxcamara (LecturaDirModulo, LecturaDirTipo, id_camara, "
              "id_status, Nombre_modulo, limite_minimo, limite_maximo, orden, Posicion, "
              "tipo_escala, solo_lectura) SELECT " +
                  m + "," + t +
                  ",0,'V',?,-600,600,0,0,0,1 WHERE NOT EXISTS (SELECT 1 FROM zq_sensorxcamara "
                  "WHERE LecturaDirModulo = " +
                  m + " AND LecturaDirTipo = " + t + ")",
              {texto}))
        return falla();
    }
  }
  if (!EjecutarSiAbierta(SentenciaFecha(c_.reloj.HoraLocal()))) return falla();
  if (!transaccion.Confirmar()) return conexion.UltimoError();
  return std::nullopt;
}

std::vector<std::pair<int16_t, int16_t>> Persistencia::PuntosSinSensor() {
  std::vector<std::pair<int16_t, int16_t>> faltan;
  auto& conexion = c_.Conexion;
  if (!conexion.EstaAbierta()) return faltan;
  const auto& tabla = c_.tabla;
  for (int i = 0; i < tabla.NumLecturas && i < TablaPuntos::kCapacidad; ++i) {
    const Lectura& p = tabla.Lecturas[i];
    auto r = conexion.Consultar("SELECT LecturaDirModulo FROM zq_sensorxcamara WHERE "
                                "LecturaDirModulo = " +
                                std::to_string(p.DirModulo) +
                                " AND LecturaDirTipo = " + std::to_string(p.DirTipo));
    // A failed query discards what was gathered, so a partial list is not taken for the full one.
    if (!r) return {};
    if (r->Fin()) faltan.emplace_back(p.DirModulo, p.DirTipo);
  }
  return faltan;
}

}  // namespace zunel
