#include "platform/http/cliente_http_curl.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <string_view>

namespace zunel {
namespace {

struct BorrarCurl {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

struct BorrarMulti {
  void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};

struct Recepcion {
  std::string& cuerpo;
  size_t limite;
};

size_t Recibir(char* datos, size_t tamano, size_t cantidad, void* destino) {
  // An exception must not cross libcurl's C frames; a short count aborts the transfer instead.
  try {
    auto& r = *static_cast<Recepcion*>(destino);
    const size_t n = tamano * cantidad;
    // A piece that would pass the limit ends the transfer before it is kept.
    if (n > r.limite - std::min(r.limite, r.cuerpo.size())) return 0;
    r.cuerpo.append(datos, n);
    return n;
  } catch (...) {
    return 0;
  }
}

// The transfer on the calling thread, through the multi interface so that a cancellation from
// another thread can wake the wait at once instead of at libcurl's next progress call.
CURLcode Transferir(CURL* c, Cancelacion* cancelar) {
  std::unique_ptr<CURLM, BorrarMulti> multi(curl_multi_init());
  if (!multi || curl_multi_add_handle(multi.get(), c) != CURLM_OK) return CURLE_FAILED_INIT;
  CURLM* m = multi.get();
  if (cancelar) cancelar->AlCancelar([m] { curl_multi_wakeup(m); });

  CURLcode resultado = CURLE_ABORTED_BY_CALLBACK;
  while (!(cancelar && cancelar->Cancelada())) {
    int activas = 0;
    if (curl_multi_perform(m, &activas) != CURLM_OK) {
      resultado = CURLE_FAILED_INIT;
      break;
    }
    if (activas == 0) {
      int quedan = 0;
      CURLMsg* mensaje = curl_multi_info_read(m, &quedan);
      resultado = mensaje && mensaje->msg == CURLMSG_DONE ? mensaje->data.result : CURLE_RECV_ERROR;
      break;
    }
    // Returns earlier when libcurl's own time-outs are due, on activity or on a wake-up.
    if (curl_multi_poll(m, nullptr, 0, 1000, nullptr) != CURLM_OK) {
      resultado = CURLE_RECV_ERROR;
      break;
    }
  }
  // Forgotten before the multi handle goes, so a late cancellation never wakes a freed handle.
  if (cancelar) cancelar->AlCancelar({});
  curl_multi_remove_handle(m, c);
  return resultado;
}

bool EmpiezaSinMayusculas(std::string_view texto, std::string_view prefijo) {
  return texto.size() >= prefijo.size() &&
         std::equal(prefijo.begin(), prefijo.end(), texto.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

// A proxy's idea of "localhost" is not ours.
bool EsLoopback(std::string_view servidor) {
  return (servidor.size() == 9 && EmpiezaSinMayusculas(servidor, "localhost")) ||
         servidor.starts_with("127.") || servidor == "::1" || servidor == "[::1]";
}

long Milisegundos(std::chrono::milliseconds espera) {
  // libcurl reads 0 as "no limit", which a caller never means.
  return static_cast<long>(std::max<std::chrono::milliseconds::rep>(espera.count(), 1));
}

void IniciarCurl() {
  static std::once_flag iniciado;
  std::call_once(iniciado, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

ClienteHttpCurl::ClienteHttpCurl() {
  IniciarCurl();
}

RespuestaHttp ClienteHttpCurl::Post(const PeticionHttp& p) {
  RespuestaHttp r;
  try {
    if (p.Cancelar && p.Cancelar->Cancelada()) return r;
    IniciarCurl();

    std::unique_ptr<CURL, BorrarCurl> h(curl_easy_init());
    std::unique_ptr<CURLU, BorrarCurl> url(curl_url());
    if (!h || !url) return r;

    // Host, port and path are set as parts, so a host text can never smuggle in credentials.
    std::string servidor = p.Servidor;
    if (servidor.find(':') != std::string::npos && !servidor.starts_with('[')) {
      servidor = "[" + servidor + "]";
    }
    std::string puerto = std::to_string(p.Puerto);
    if (p.Puerto == 0 || curl_url_set(url.get(), CURLUPART_SCHEME, "http", 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_HOST, servidor.c_str(), 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_PORT, puerto.c_str(), 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_PATH, p.Ruta.c_str(), 0) != CURLUE_OK) {
      return r;
    }

    std::unique_ptr<curl_slist, BorrarCurl> cabeceras;
    auto agregar = [&](const std::string& linea) {
      curl_slist* cabeza = curl_slist_append(cabeceras.get(), linea.c_str());
      if (!cabeza) return false;
      cabeceras.release();  // the same list, now owned through its head again
      cabeceras.reset(cabeza);
      return true;
    };
    for (const auto& c : p.Cabeceras) {
      if (!agregar(c)) return r;
    }
    // "Name:" with no value removes a header libcurl would add by itself.
    for (std::string_view propia : {"Accept:", "Expect:", "Content-Type:"}) {
      bool dada = std::any_of(p.Cabeceras.begin(), p.Cabeceras.end(), [&](const std::string& c) {
        return EmpiezaSinMayusculas(c, propia);
      });
      if (!dada && !agregar(std::string(propia))) return r;
    }

    CURL* c = h.get();
    curl_easy_setopt(c, CURLOPT_CURLU, url.get());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(c, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(p.Cuerpo.size()));
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, p.Cuerpo.data());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, cabeceras.get());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, Milisegundos(p.EsperaConexion));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, Milisegundos(p.EsperaTotal));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Recibir);
    Recepcion recepcion{r.Cuerpo, p.LimiteCuerpo};
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &recepcion);
    if (EsLoopback(p.Servidor)) curl_easy_setopt(c, CURLOPT_NOPROXY, "*");

    CURLcode resultado = Transferir(c, p.Cancelar);
    long estado = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &estado);
    r.Estado = static_cast<int>(estado);
    r.Respondio = estado > 0;
    r.Completa = r.Respondio && resultado == CURLE_OK;
  } catch (...) {
    r.Completa = false;
  }
  return r;
}

}  // namespace zunel
