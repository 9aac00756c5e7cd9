/*
 * Serves the two pages with cpp-httplib: one keeps time stamps in memory, the other runs SQL on
 * BasePlanta. Abrir opens the database, registers the handlers and binds the port; Atender then
 * blocks in the server loop until Detener. Each POST is read by LeerCuerpo, which enforces the
 * size limit, and its text is turned from Windows-1252 into UTF-8; Responder turns the answer
 * back. Handlers run on the library's threads, so the time stamps have a mutex of their own, while
 * BasePlanta does its own locking.
 */
#include "tools/simweb/servidor_simweb.h"

#include <httplib.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <thread>

#include "web/cp1252.h"

namespace zunel::simweb {
namespace {

// Compares in time independent of where the texts differ.
bool IgualesSecreto(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diferencia = 0;
  // Each differing bit stays set in diferencia, so one unequal byte anywhere makes the result
  // false.
  for (size_t i = 0; i < a.size(); ++i) diferencia |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diferencia == 0;
}

// "a=*=*x*=*" becomes "a='x'". Marks are taken from left to right without overlap, so "*=*=*"
// gives "'=*". Near the end compare sees fewer than three characters and simply does not match.
std::string RestaurarApostrofes(const std::string& sql) {
  std::string texto;
  for (size_t i = 0; i < sql.size();) {
    if (sql.compare(i, 3, "*=*") == 0) {
      texto += '\'';
      i += 3;
    } else {
      texto += sql[i++];
    }
  }
  return texto;
}

// cpp-httplib takes each route as a regular expression.
std::string Literal(const std::string& ruta) {
  // "/zq/vb2php.php" becomes "/zq/vb2php\.php"; a bare "." would let any character match there.
  std::string patron;
  for (char c : ruta) {
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) patron += '\\';
    patron += c;
  }
  return patron;
}

struct Cuerpo {
  std::string Texto;
  int Rechazo = 0;  // 413 over kMaximoCuerpo, 400 cut short; 0 whole
};

// Read through a content reader: the library refuses form bodies over 8 KiB that it reads itself.
// The library checks only a declared length against the limit (and then reads nothing), so a
// chunked body is counted here.
Cuerpo LeerCuerpo(const httplib::Request& req, const httplib::ContentReader& leer) {
  Cuerpo cuerpo;
  bool cabe = true;
  const bool entero = leer([&](const char* datos, size_t largo) {
    // Texto never grows past kMaximoCuerpo, so the subtraction cannot wrap below zero. Answering
    // false makes the reader stop.
    cabe = largo <= kMaximoCuerpo - cuerpo.Texto.size();
    if (cabe) cuerpo.Texto.append(datos, largo);
    return cabe;
  });
  // When the declared length is too large the reader fails without calling the lambda, and cabe is
  // still true. The header is looked at again so that this case gets 413 and not the 400 of a body
  // cut short.
  if (!cabe || (req.has_header("Content-Length") &&
                req.get_header_value<uint64_t>("Content-Length") > kMaximoCuerpo)) {
    cuerpo.Rechazo = 413;
  } else if (!entero) {
    cuerpo.Rechazo = 400;
  }
  return cuerpo;
}

// Takes UTF-8; the conversion here matches the charset it declares.
void Responder(httplib::Response& res, int estado, const std::string& texto) {
  res.status = estado;
  res.set_content(Utf8ACp1252(texto), "text/plain; charset=windows-1252");
}

}  // namespace

// ".\zq2\" turns into "./zq2/", "zq2/", "/zq2/" and at last "/zq2". The backslashes go first so
// that ".\" is recognised as "./". An empty path, "." and "/" all give an empty text, so that
// RutaGateway can append its part without doubling the "/".
std::string RutaAbsoluta(std::string ruta) {
  std::replace(ruta.begin(), ruta.end(), '\\', '/');
  while (ruta.starts_with("./")) ruta.erase(0, 2);
  if (ruta == ".") ruta.clear();
  if (!ruta.starts_with('/')) ruta = "/" + ruta;
  while (ruta.size() > 1 && ruta.ends_with('/')) ruta.pop_back();
  return ruta == "/" ? std::string() : ruta;
}

RespuestaPagina AtenderGateway(const std::string& cuerpo, const std::string& token,
                               BasePlanta& base) {
  // The body is "secret=" + token + "&sql=" + text; the text itself may hold "&" and "=".
  constexpr std::string_view kSecreto = "secret=", kSql = "sql=";
  // Only the first "&" separates, which leaves any later one to the SQL.
  size_t separador = cuerpo.find('&');
  if (!cuerpo.starts_with(kSecreto) || separador == std::string::npos ||
      cuerpo.compare(separador + 1, kSql.size(), kSql) != 0) {
    return {400, "ERROR: the body must be secret=<token>&sql=<text>"};
  }
  std::string recibido = cuerpo.substr(kSecreto.size(), separador - kSecreto.size());
  // Without the test for an empty token, a body of "secret=&sql=..." would match a server that has
  // none set.
  if (token.empty() || !IgualesSecreto(recibido, token)) return {403, "ERROR: token refused"};

  std::string sql = RestaurarApostrofes(Cp1252AUtf8(cuerpo.substr(separador + 1 + kSql.size())));
  // The qualifiers are dropped only in the copy that runs; the 200 answer returns the text with
  // them still in it.
  if (auto error = base.Ejecutar(SinCalificadorServidor(sql))) return {500, *error};
  return {200, sql};
}

// Defined here so that the header need not include httplib. The mutex guards fechas alone.
struct ServidorSimweb::Estado {
  httplib::Server http;
  BasePlanta base;
  mutable std::mutex mutex;
  std::deque<std::string> fechas;  // the last kMaximoFechas
};

ServidorSimweb::ServidorSimweb(OpcionesSimweb opciones)
    : opciones_(std::move(opciones)), estado_(std::make_unique<Estado>()) {}

// Defaulted here, where Estado is complete, because unique_ptr needs the whole type to delete it.
ServidorSimweb::~ServidorSimweb() = default;

std::string ServidorSimweb::RutaGateway() const {
  return RutaAbsoluta(opciones_.RutaBase) + "/gateway/exec.php";
}

std::optional<std::string> ServidorSimweb::Abrir() {
  if (auto error = estado_->base.Abrir(opciones_.BaseDatos)) {
    return "database " + opciones_.BaseDatos + ": " + *error;
  }
  // Reads Anotar at each call, so it may be set after Abrir, and an empty one is skipped. The
  // handlers keep this pointer, so the object must stay in place while it serves.
  auto anotar = [this](const std::string& linea) {
    if (Anotar) Anotar(linea);
  };
  auto rechazar = [anotar](httplib::Response& res, int estado) {
    const std::string texto = estado == 413
                                  ? "ERROR: body over " + std::to_string(kMaximoCuerpo) + " bytes"
                                  : std::string("ERROR: body cut short");
    anotar("refused: " + texto);
    Responder(res, estado, texto);
  };
  auto fecha = [this, anotar, rechazar](const httplib::Request& req, httplib::Response& res,
                                        const httplib::ContentReader& leer) {
    const Cuerpo cuerpo = LeerCuerpo(req, leer);
    if (cuerpo.Rechazo) return rechazar(res, cuerpo.Rechazo);
    std::string datos = Cp1252AUtf8(cuerpo.Texto);
    {
      // The lock ends before the log line and the answer, so a slow console does not hold up the
      // other users of the list.
      std::lock_guard bloqueo(estado_->mutex);
      estado_->fechas.push_back(datos);
      if (estado_->fechas.size() > kMaximoFechas) estado_->fechas.pop_front();
    }
    anotar("time stamp: " + datos);
    Responder(res, 200, "OK");
  };
  auto ultimaFecha = [this](const httplib::Request&, httplib::Response& res) {
    std::lock_guard bloqueo(estado_->mutex);
    // Before the first time stamp the answer is still 200, with an empty body.
    Responder(res, 200, estado_->fechas.empty() ? std::string() : estado_->fechas.back());
  };
  auto gateway = [this, anotar, rechazar](const httplib::Request& req, httplib::Response& res,
                                          const httplib::ContentReader& leer) {
    const Cuerpo cuerpo = LeerCuerpo(req, leer);
    if (cuerpo.Rechazo) return rechazar(res, cuerpo.Rechazo);
    RespuestaPagina r = AtenderGateway(cuerpo.Texto, opciones_.Token, estado_->base);
    // A success is logged by its size alone, since the body contains the token.
    anotar(r.Estado == 200
               ? "gateway: carried out, " + std::to_string(cuerpo.Texto.size()) + " bytes"
               : "gateway: " + std::to_string(r.Estado) + " " + r.Texto);
    Responder(res, r.Estado, r.Texto);
  };
  // A declared length over the limit is skipped unread.
  estado_->http.set_payload_max_length(kMaximoCuerpo);
  // Headers and body go out in separate writes; without this each reply waits for a delayed ACK.
  estado_->http.set_tcp_nodelay(true);
  estado_->http.Post(Literal(kPaginaFecha), fecha)
      .Get(Literal(kPaginaFecha), ultimaFecha)
      .Post(Literal(RutaGateway()), gateway);

  // With port 0 the library returns the port it got, or a negative number on failure. A fixed port
  // that cannot be bound leaves puerto_ at 0, so the one test below covers both.
  if (opciones_.Puerto == 0) {
    puerto_ = estado_->http.bind_to_any_port(opciones_.Direccion);
  } else if (estado_->http.bind_to_port(opciones_.Direccion, opciones_.Puerto)) {
    puerto_ = opciones_.Puerto;
  }
  if (puerto_ <= 0) {
    puerto_ = 0;
    return "cannot listen on " + opciones_.Direccion + " port " + std::to_string(opciones_.Puerto);
  }
  return std::nullopt;
}

void ServidorSimweb::Atender() {
  // This flag is set before detenido_ is read, and Detener writes and reads the two in the
  // opposite order. At least one side therefore sees the other, and a stop that arrives during
  // start-up is not lost.
  atendiendo_ = true;
  if (!detenido_) estado_->http.listen_after_bind();
  atendiendo_ = false;
}

void ServidorSimweb::Detener() {
  // Never reset, so an Atender called after this returns at once.
  detenido_ = true;
  // stop() does nothing until the loop runs; Atender either sees detenido_ or starts the loop.
  while (atendiendo_ && !estado_->http.is_running()) std::this_thread::yield();
  estado_->http.stop();
}

std::vector<std::string> ServidorSimweb::Fechas() const {
  std::lock_guard bloqueo(estado_->mutex);
  return {estado_->fechas.begin(), estado_->fechas.end()};
}

}  // namespace zunel::simweb
