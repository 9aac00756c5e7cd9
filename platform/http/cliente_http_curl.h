#pragma once

#include "platform/http/cliente_http.h"

namespace zunel {

// libcurl: HTTP/1.1, no redirects followed, proxies from the environment (never for loopback
// hosts), no signals and no state between calls, so any thread may call it, several at once.
class ClienteHttpCurl final : public ClienteHttp {
 public:
  RespuestaHttp Post(const PeticionHttp& peticion) override;
};

}  // namespace zunel
