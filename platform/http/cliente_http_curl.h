#pragma once

#include "platform/http/cliente_http.h"

namespace zunel {

// libcurl: HTTP/1.1, no redirects followed, proxies from the environment (never for loopback
// hosts), no signals and no state between calls, so any thread may call it, several at once.
class ClienteHttpCurl final : public ClienteHttp {
 public:
  // Sets libcurl (and its TLS library) up on the constructing thread, before any worker posts:
  // their global state then belongs to that thread, which also tears it down at exit.
  ClienteHttpCurl();
  RespuestaHttp Post(const PeticionHttp& peticion) override;
};

}  // namespace zunel
