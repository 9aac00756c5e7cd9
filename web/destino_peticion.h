#pragma once

#include <string>
#include <string_view>

namespace zunel {

// The request target for a page path as the programs write it (".\zq\vb2php.php", "./zq2/...").
// Servers refuse such paths, so backslashes become "/", leading "." segments are dropped and
// the result is absolute below the server's root: "/zq/vb2php.php". Blanks, control characters
// and non-ASCII bytes, which a request line cannot hold, are percent-encoded.
std::string DestinoPeticion(std::string_view pagina);

}  // namespace zunel
