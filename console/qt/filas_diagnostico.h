#pragma once
// The rows of the diagnostics window's tables, read from the engine's counters.

#include <QDateTime>
#include <QStringList>

#include "acquisition/motor_adquisicion.h"
#include "console/qt/modelo_tabla.h"

namespace zunel {

QStringList CabecerasModulos();
QStringList CabecerasLineas();
QStringList CabecerasTramas();

// `ahora` and `ahoraLocal` are the same moment, on the engine's clock and on the wall.
FilasTabla FilasModulos(const DiagnosticoLineas& d, Reloj::Instante ahora,
                        const QDateTime& ahoraLocal);
FilasTabla FilasLineas(MotorAdquisicion& motor, Reloj::Instante ahora);
// Only the frames of module `filtro`, when it is not 0.
FilasTabla FilasTramas(const MonitorTramas& m, int filtro);

}  // namespace zunel
