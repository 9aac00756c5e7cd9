#pragma once

#include "platform/http/cliente_http.h"

namespace zunel {

// libcurl's easy interface: HTTP/1.1, no redirects followed, proxies from the environment
// (never for loopback hosts), no signals, so it may run on any thread.
class ClienteHttpCurl final : public ClienteHttp {
 public:
  RespuestaHttp Post(const PeticionHttp& peticion) override;
};

}  // namespace zunel
