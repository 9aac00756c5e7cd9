/*
 * Keeps a TCP connection to a gateway as a small state machine, moved by socket signals and two
 * alarms. Conectar starts an attempt; Conectada completes it, or Fallo ends it and books the next
 * one after a growing pause. Requests written before the connection stands wait in pendiente_.
 * enCurso_ tells a connection lost in mid-transaction from one closed while idle, so the owner has
 * to call FinTransaccion when a transaction ends.
 */
#include "platform/qt/linea_tcp_qt.h"

#include <QHostAddress>

namespace zunel {
namespace {

std::string RazonDe(QAbstractSocket::SocketError e, const QTcpSocket& s) {
  switch (e) {
    case QAbstractSocket::ConnectionRefusedError:
      return "Conexion rechazada";
    case QAbstractSocket::HostNotFoundError:
      return "Nombre de equipo desconocido";
    case QAbstractSocket::SocketTimeoutError:
      return "Sin respuesta del gateway";
    case QAbstractSocket::RemoteHostClosedError:
      return "Conexion cerrada por el gateway";
    case QAbstractSocket::NetworkError:
      return "Red inalcanzable";
    default:
      return "Error de red: " + s.errorString().toStdString();
  }
}

}  // namespace

LineaTcpQt::LineaTcpQt(Reloj& reloj) : reloj_(reloj), plazo_(reloj), reintento_(reloj) {
  QObject::connect(&socket_, &QTcpSocket::connected, [this] { Conectada(); });
  QObject::connect(&socket_, &QTcpSocket::readyRead, [this] {
    // A gateway that answers is a good one again.
    pausas_.Reiniciar();
    Avisar();
  });
  QObject::connect(&socket_, &QTcpSocket::disconnected, [this] { Desconectada(); });
  QObject::connect(&socket_, &QTcpSocket::errorOccurred, [this](QAbstractSocket::SocketError e) {
    // While connecting, any error is a failure. Once connected, a close by the gateway is left to
    // the disconnected signal, where Desconectada judges whether the line was idle.
    if (estado_ == Conexion::Conectando) {
      Fallo(RazonDe(e, socket_));
    } else if (estado_ == Conexion::Conectada && e != QAbstractSocket::RemoteHostClosedError) {
      Fallo(RazonDe(e, socket_));
    }
  });
}

LineaTcpQt::~LineaTcpQt() {
  // Emptied first, because the abort below can emit disconnected and so reach Avisar.
  aviso_ = nullptr;
  plazo_.Cancelar();
  reintento_.Cancelar();
  socket_.abort();
}

bool LineaTcpQt::Abrir(const std::string& ruta, const std::string& config) {
  const auto anterior = direccion_;
  Cerrar();
  // Unreadable settings do not fail the opening, unlike on a serial device: they give the
  // defaults.
  config_ = LeerConfigSerie(config).value_or(ConfigSerie{});
  errorDireccion_.clear();
  direccion_ = LeerDireccionRed(ruta, errorDireccion_);
  if (!direccion_) {
    errorDireccion_ = "Direccion de gateway no valida (" + errorDireccion_ + ")";
    return false;
  }
  // For example, after a second failure in a row the pause is 2 s; a reopen 0.5 s into it returns
  // false and leaves the attempt due 1.5 s later.
  if (anterior == direccion_) {
    // A reopen of a gateway that failed keeps its pause (only a failure sets the next attempt):
    // reopening every cycle must not turn into an attempt every cycle.
    if (reloj_.Ahora() < proximoIntento_) {
      estado_ = Conexion::Caida;
      // Cerrar cancelled this alarm, so it is set again for the instant that Fallo chose.
      reintento_.Programar(proximoIntento_, [this] { Conectar(); });
      return false;
    }
  } else {
    pausas_.Reiniciar();
    razon_.clear();
    proximoIntento_ = {};
  }
  Conectar();
  // True means that the attempt has begun, not that the gateway has been reached.
  return EstaAbierta();
}

// The address, the last reason, the pauses and the next attempt's instant are kept: Abrir needs
// them to hold back a reopen of the same gateway.
void LineaTcpQt::Cerrar() {
  plazo_.Cancelar();
  reintento_.Cancelar();
  pendiente_.clear();
  enCurso_ = false;
  estado_ = Conexion::Cerrada;
  socket_.abort();
}

void LineaTcpQt::Conectar() {
  if (!direccion_) return;
  plazo_.Cancelar();
  reintento_.Cancelar();
  // Set before the abort, whose disconnected signal Desconectada then ignores.
  estado_ = Conexion::Conectando;
  socket_.abort();
  // Started before the name lookup, so the deadline covers the lookup and the connection together.
  plazo_.Programar(reloj_.Ahora() + kEsperaConexion, [this] {
    if (estado_ == Conexion::Conectando) Fallo("Sin respuesta del gateway");
  });
  // The name is looked up and the connection made on the event loop.
  socket_.connectToHost(QString::fromStdString(direccion_->host), direccion_->puerto);
}

// The pauses are not reset here but when bytes arrive: a gateway that accepts connections and
// drops them unanswered still gets longer and longer pauses.
void LineaTcpQt::Conectada() {
  plazo_.Cancelar();
  estado_ = Conexion::Conectada;
  socket_.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
  // A request is a few bytes that must not wait for more.
  socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
  if (!pendiente_.empty()) {
    socket_.write(reinterpret_cast<const char*>(pendiente_.data()),
                  static_cast<qint64>(pendiente_.size()));
    socket_.flush();
    pendiente_.clear();
  }
}

void LineaTcpQt::Fallo(const std::string& razon) {
  plazo_.Cancelar();
  // A request left here would go out on the next connection, long after its transaction had ended.
  pendiente_.clear();
  enCurso_ = false;
  razon_ = razon;
  // Must come before the abort: with the state still Conectada and enCurso_ already false,
  // Desconectada would take the line for idle and overwrite razon_.
  estado_ = Conexion::Caida;
  socket_.abort();
  // Failures in a row with no answer between them wait 1, 2, 4, 8, 16 and then 30 s.
  proximoIntento_ = reloj_.Ahora() + pausas_.Siguiente();
  reintento_.Programar(proximoIntento_, [this] { Conectar(); });
  // A transaction on the line ends now, as on a serial device that went away.
  Avisar();
}

void LineaTcpQt::Desconectada() {
  if (estado_ != Conexion::Conectada) return;
  if (enCurso_) {
    Fallo("Conexion perdida");
    return;
  }
  // Gateways close connections left idle: the next request connects again.
  razon_ = "Conexion inactiva cerrada por el gateway";
  // No alarm and no callback: the line still counts as open, and Escribir reconnects it.
  estado_ = Conexion::Inactiva;
}

// Open means that Escribir takes a request in this state, at once or queued.
bool LineaTcpQt::EstaAbierta() const {
  return estado_ == Conexion::Conectando || estado_ == Conexion::Conectada ||
         estado_ == Conexion::Inactiva;
}

size_t LineaTcpQt::DescartarEntrada(std::vector<uint8_t>& descartados) {
  const size_t antes = descartados.size();
  LeerDisponible(descartados);
  // The difference, because `descartados` may already hold bytes: with 3 in it and 5 read, the
  // result is 5.
  return descartados.size() - antes;
}

bool LineaTcpQt::Escribir(std::span<const uint8_t> bytes) {
  switch (estado_) {
    case Conexion::Conectada:
      enCurso_ = true;
      if (socket_.write(reinterpret_cast<const char*>(bytes.data()),
                        static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
        return false;
      socket_.flush();
      return true;
    case Conexion::Inactiva:
      // Leaves the state at Conectando, so the request is queued below like one written during an
      // attempt.
      Conectar();
      [[fallthrough]];
    case Conexion::Conectando:
      enCurso_ = true;
      pendiente_.insert(pendiente_.end(), bytes.begin(), bytes.end());
      // Queued, not sent: if the attempt fails, Fallo drops the bytes and runs the callback with
      // the line no longer open.
      return true;
    default:
      return false;
  }
}

void LineaTcpQt::LeerDisponible(std::vector<uint8_t>& destino) {
  // Bytes that arrived before the connection closed are still handed over.
  if (socket_.state() != QAbstractSocket::ConnectedState && socket_.bytesAvailable() == 0) return;
  const QByteArray b = socket_.readAll();
  destino.insert(destino.end(), b.begin(), b.end());
}

std::string LineaTcpQt::ErrorApertura() const {
  if (!errorDireccion_.empty()) return errorDireccion_;
  return estado_ == Conexion::Caida ? razon_ : std::string();
}

std::string LineaTcpQt::EstadoTexto() const {
  switch (estado_) {
    case Conexion::Cerrada:
      return errorDireccion_.empty() ? "Cerrada" : errorDireccion_;
    case Conexion::Conectando:
      return "Conectando";
    case Conexion::Conectada:
      return "Conectada";
    case Conexion::Inactiva:
      return "Inactiva (se conecta con el proximo pedido)";
    case Conexion::Caida: {
      // Rounded up, so 1.2 s left shows as 2; an attempt already due shows as 0 rather than a
      // negative number.
      const auto s = std::chrono::ceil<std::chrono::seconds>(proximoIntento_ - reloj_.Ahora());
      return "Sin conexion: " + razon_ + " (reintento en " +
             std::to_string(std::max<int64_t>(0, s.count())) + " s)";
    }
  }
  return {};
}

}  // namespace zunel
