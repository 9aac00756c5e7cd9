/*
 * Turns the diagnostic counters, the line states and the recorded frames into rows of cells for
 * tables. A cell pairs its shown text with the raw number or time behind it, where there is one.
 * The Cabeceras functions give the titles and the Filas functions the cells, matched by position
 * alone, so a column added or moved in one must change in the other too.
 */
#include "console/qt/filas_diagnostico.h"

#include <QLocale>

#include "console/tipos_grilla.h"

namespace zunel {
namespace {

Celda Numero(qlonglong n) {
  return {QString::number(n), n};
}

// Milliseconds with one decimal and the system's separator.
Celda Ms(int64_t microsegundos) {
  // 1234 microseconds show as 1.2 with the system's separator, while the cell keeps 1.234 as its
  // value.
  const double ms = static_cast<double>(microsegundos) / 1000.0;
  return {QLocale::system().toString(ms, 'f', 1), ms};
}

Celda Decimal(double valor, int decimales) {
  return {QLocale::system().toString(valor, 'f', decimales), valor};
}

// The second member stays empty: there is no number behind a plain text.
Celda Texto(const QString& t) {
  return {t, {}};
}

QString Tipos(const DiagnosticoModulo& m) {
  QStringList tipos;
  for (int i = 0; i < m.numTipos; ++i) tipos << QString::fromStdString(TextoTipo(m.tipos[i]));
  return tipos.join(", ");
}

}  // namespace

QStringList CabecerasModulos() {
  return {"Modulo",
          "Linea",
          "Esclavo",
          "Tipos",
          "Pedidos",
          "Buenas",
          "Sin respuesta",
          "Corta",
          "CRC o cuenta",
          "Otro esclavo o funcion",
          "Excepciones",
          "Ultima excepcion",
          "Bytes tardios",
          "Respuesta ultima (ms)",
          "Respuesta media (ms)",
          "Respuesta maxima (ms)",
          "Ultima buena",
          "Ultimo valor",
          "Estado"};
}

QStringList CabecerasLineas() {
  return {"Linea",         "Puerto",      "Abierta",     "Transacciones/s",
          "Bytes/s",       "Ocupada (%)", "Reaperturas", "Ultimo error de apertura",
          "Bytes de ruido", "Tipo",        "Estado"};
}

QStringList CabecerasTramas() {
  return {"ms", "Linea", "Sentido", "Modulo", "Bytes", "Veredicto"};
}

FilasTabla FilasModulos(const DiagnosticoLineas& d, Reloj::Instante ahora,
                        const QDateTime& ahoraLocal) {
  FilasTabla filas;
  for (int32_t direccion : d.Direcciones()) {
    const DiagnosticoModulo& m = d.Modulo(direccion);
    // The guard avoids a division by zero before the first timed answer. The division drops the
    // fraction, so 10 microseconds over 3 answers give 3.
    const int64_t media =
        m.respuestasMedidas ? m.tiempoSumaUs / static_cast<int64_t>(m.respuestasMedidas) : 0;
    Celda buena = Texto("");
    if (m.hayBuena) {
      // `ultimaBuena` and `ahora` are instants of the same clock and give only a span, which is
      // then taken off the local time. An answer 90 seconds before 12:00:00 shows as 11:58:30.
      // Both arguments therefore have to stand for the same moment.
      const auto hace =
          std::chrono::duration_cast<std::chrono::milliseconds>(ahora - m.ultimaBuena);
      const QDateTime cuando = ahoraLocal.addMSecs(-hace.count());
      buena = {cuando.toString("dd-MM-yyyy HH:mm:ss"), cuando.toMSecsSinceEpoch()};
    }
    // Until an answer has been timed the three time cells are empty and carry -1, which sets them
    // apart from a measured 0.0 ms.
    const bool medida = m.respuestasMedidas > 0;
    filas.push_back({
        Numero(direccion),
        Numero(m.linea + 1),
        Numero(m.esclavo),
        Texto(Tipos(m)),
        Numero(static_cast<qlonglong>(m.pedidos)),
        Numero(static_cast<qlonglong>(m.buenas)),
        Numero(static_cast<qlonglong>(m.sinRespuesta)),
        Numero(static_cast<qlonglong>(m.corta)),
        Numero(static_cast<qlonglong>(m.crcOCuenta)),
        Numero(static_cast<qlonglong>(m.otroEsclavoOFuncion)),
        Numero(static_cast<qlonglong>(m.excepciones)),
        m.codigoExcepcion >= 0 ? Numero(m.codigoExcepcion) : Celda{"", -1},
        Numero(static_cast<qlonglong>(m.bytesTardios)),
        medida ? Ms(m.tiempoUltimoUs) : Celda{"", -1},
        medida ? Ms(media) : Celda{"", -1},
        medida ? Ms(m.tiempoMaximoUs) : Celda{"", -1},
        buena,
        m.hayValor ? Numero(m.ultimoValor) : Celda{"", -100000},
        // Left out of the cycles after failing cycle after cycle (espera_modulo_caido).
        Texto(m.enEspera ? "en espera" : ""),
    });
  }
  return filas;
}

// The serial name is returned after the switch, so a value outside the listed cases still gets a
// text.
static QString NombreTipoLinea(TipoLinea tipo) {
  switch (tipo) {
    case TipoLinea::ModbusTcp:
      return "Modbus TCP";
    case TipoLinea::RtuTcp:
      return "RTU sobre TCP";
    case TipoLinea::Serie:
      break;
  }
  return "Serie";
}

FilasTabla FilasLineas(MotorAdquisicion& motor, Reloj::Instante ahora) {
  FilasTabla filas;
  for (int linea = 0; linea < kLineas; ++linea) {
    // Lines 1 and 2 have their fields in the module panel; the others show once set.
    if (linea >= 2 && motor.controles.Textcom[linea].empty()) continue;
    const DiagnosticoLinea& l = motor.diagnostico.Linea(linea);
    LineaSerie& dispositivo = motor.puertos.Linea(linea);
    const CargaLinea carga = motor.diagnostico.Carga(linea, ahora);
    // `ocupacion` is a fraction, so 0.25 shows as 25 under the percent title.
    filas.push_back({
        Numero(linea + 1),
        Texto(QString::fromStdString(motor.controles.Textcom[linea])),
        Texto(dispositivo.EstaAbierta() ? "si" : "no"),
        Decimal(carga.transaccionesPorSegundo, 1),
        Decimal(carga.bytesPorSegundo, 0),
        Decimal(100 * carga.ocupacion, 0),
        Numero(l.reaperturas),
        Texto(QString::fromStdString(l.ultimoErrorApertura)),
        Numero(static_cast<qlonglong>(l.bytesRuido)),
        Texto(NombreTipoLinea(dispositivo.Tipo())),
        Texto(QString::fromStdString(dispositivo.EstadoTexto())),
    });
  }
  return filas;
}

FilasTabla FilasTramas(const MonitorTramas& m, int filtro) {
  FilasTabla filas;
  for (size_t i = 0; i < m.Cantidad(); ++i) {
    const Trama& t = m.Ver(i);
    // Frames that do not match the filter give no row, so a row's position cannot be used as an
    // index for Ver. The rows keep the monitor's order.
    if (!DelModulo(t, filtro)) continue;
    filas.push_back({
        Numero(t.ms),
        Numero(t.linea + 1),
        Texto(t.sentido == Sentido::Pedido ? "->" : "<-"),
        Numero(t.direccion),
        Texto(QString::fromStdString(TextoHex(t.Bytes()))),
        Texto(QString::fromStdString(TextoVeredicto(t.veredicto, t.codigo))),
    });
  }
  return filas;
}

}  // namespace zunel
