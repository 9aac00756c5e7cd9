/*
 * Carries a serial line's bytes through QSerialPort without blocking: the port's signals run the
 * callback on the event loop, and its owner then collects the bytes with LeerDisponible. Reading,
 * writing and discarding each end in VerificarError, which turns a resource, read or write error
 * into a closed port. A device that vanishes is therefore seen as EstaAbierta() turning false, and
 * Abrir has to be called again.
 */
#include "platform/qt/linea_serie_qt.h"

#include <chrono>

#include "platform/qt/serie_kernel.h"

namespace zunel {
namespace {

QSerialPort::Parity AParidadQt(Paridad p) {
  switch (p) {
    case Paridad::Par:
      return QSerialPort::EvenParity;
    case Paridad::Impar:
      return QSerialPort::OddParity;
    case Paridad::Marca:
      return QSerialPort::MarkParity;
    case Paridad::Espacio:
      return QSerialPort::SpaceParity;
    case Paridad::Ninguna:
      break;
  }
  return QSerialPort::NoParity;
}

// 15 stands for one and a half stop bits; a value other than 2 or 15 gives one.
QSerialPort::StopBits AParadaQt(int bits) {
  if (bits == 2) return QSerialPort::TwoStop;
  if (bits == 15) return QSerialPort::OneAndHalfStop;
  return QSerialPort::OneStop;
}

}  // namespace

LineaSerieQt::LineaSerieQt() {
  QObject::connect(&puerto_, &QSerialPort::readyRead, [this] {
    if (aviso_) aviso_();
  });
  QObject::connect(&puerto_, &QSerialPort::errorOccurred, [this](QSerialPort::SerialPortError e) {
    // clearError emits this signal too, with NoError; without the return, each clearing would run
    // the callback.
    if (e == QSerialPort::NoError) return;
    VerificarError();
    if (aviso_) aviso_();
  });
}
// Closes while aviso_ still exists: puerto_ is declared before it and so is destroyed after it.
LineaSerieQt::~LineaSerieQt() {
  Cerrar();
}

bool LineaSerieQt::Abrir(const std::string& ruta, const std::string& config) {
  Cerrar();
  auto leida = LeerConfigSerie(config);
  if (ruta.empty()) {
    errorApertura_ = "sin puerto";
    return false;
  }
  if (!leida) {
    errorApertura_ = "ajustes no validos: \"" + config + "\"";
    return false;
  }
  puerto_.setPortName(QString::fromStdString(ruta));
  // On failure the system's text is copied before clearError, which resets it.
  if (!puerto_.open(QIODevice::ReadWrite)) {
    errorApertura_ = ruta + ": " + puerto_.errorString().toStdString();
    puerto_.clearError();
    return false;
  }
  // The chain stops at the first refused setting, so errorString() below speaks of that one.
  bool aplicada = puerto_.setBaudRate(leida->baudios) &&
                  puerto_.setParity(AParidadQt(leida->paridad)) &&
                  puerto_.setDataBits(static_cast<QSerialPort::DataBits>(leida->bitsDatos)) &&
                  puerto_.setStopBits(AParadaQt(leida->bitsParada)) &&
                  puerto_.setFlowControl(QSerialPort::NoFlowControl);
  if (!aplicada) {
    // Taken before Cerrar, which clears the port's error and its text.
    errorApertura_ = ruta + ": " + puerto_.errorString().toStdString();
    Cerrar();
    return false;
  }
  // A USB adapter would otherwise hold received bytes up to its latency timer (16 ms on FTDI).
  PedirBajaLatencia(puerto_.handle());
  // Stored only once every setting is applied; a failed attempt keeps the defaults that Cerrar put
  // back.
  config_ = *leida;
  errorApertura_.clear();
  return true;
}

bool LineaSerieQt::ActivarRs485(std::string& razon) {
  // ActivarModoRs485 answers with an empty text on success, so the reason doubles as the result.
  razon = puerto_.isOpen() ? ActivarModoRs485(puerto_.handle()) : "la linea no esta abierta";
  return razon.empty();
}

void LineaSerieQt::Cerrar() {
  if (puerto_.isOpen()) puerto_.close();
  puerto_.clearError();
  config_ = ConfigSerie{};
}

bool LineaSerieQt::EstaAbierta() const {
  return puerto_.isOpen();
}

size_t LineaSerieQt::DescartarEntrada(std::vector<uint8_t>& descartados) {
  if (!puerto_.isOpen()) return 0;
  // A poll that does not wait takes in what the kernel holds, so that it can be told.
  puerto_.waitForReadyRead(0);
  // Read before clear(), which would throw the bytes away uncounted.
  const QByteArray viejos = puerto_.readAll();
  puerto_.clear(QSerialPort::Input);
  VerificarError();
  descartados.insert(descartados.end(), viejos.begin(), viejos.end());
  return static_cast<size_t>(viejos.size());
}

bool LineaSerieQt::Escribir(std::span<const uint8_t> bytes) {
  if (!puerto_.isOpen()) return false;
  qint64 escritos =
      puerto_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  if (escritos != static_cast<qint64>(bytes.size())) {
    VerificarError();
    return false;
  }
  // As much as the driver takes now; any rest goes out from the event loop.
  puerto_.flush();
  VerificarError();
  // The flush may have found the device gone, in which case VerificarError has just closed the
  // port and the write counts as failed.
  return puerto_.isOpen();
}

void LineaSerieQt::LeerDisponible(std::vector<uint8_t>& destino) {
  if (!puerto_.isOpen()) return;
  // Taken before the error check, since closing the port would drop what it still buffers.
  const QByteArray llegados = puerto_.readAll();
  destino.insert(destino.end(), llegados.begin(), llegados.end());
  VerificarError();
}

ConfigSerie LineaSerieQt::Config() const {
  return config_;
}

void LineaSerieQt::VerificarError() {
  switch (puerto_.error()) {
    case QSerialPort::NoError:
      return;
    case QSerialPort::ResourceError:
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
      // The device has gone (a USB adapter pulled out): report the line as closed.
      puerto_.close();
      break;
    // Other errors, such as the timeout of the zero-wait poll in DescartarEntrada, leave the line
    // open and are only cleared.
    default:
      break;
  }
  puerto_.clearError();
}

}  // namespace zunel
