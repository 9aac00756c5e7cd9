/*
 * Hides the password part of a semicolon-separated logon text for display, and puts the stored one
 * back when an edited copy still carries the mask.
 */
#include "console/mascara_clave.h"

namespace zunel {
bool UbicarClave(const std::string& t, size_t& inicio, size_t& fin) {
  size_t a = t.find(';');
  if (a == std::string::npos) return false;
  size_t b = t.find(';', a + 1);
  if (b == std::string::npos) return false;
  inicio = a + 1;
  fin = b;
  return true;
}

std::string EnmascararServidor(const std::string& dbserver) {
  size_t a, b;
  // An empty password shows as empty: a mask would pretend there is one.
  if (!UbicarClave(dbserver, a, b) || a == b) return dbserver;
  return dbserver.substr(0, a) + kMascaraClave + dbserver.substr(b);
}

std::string AplicarEdicionServidor(const std::string& editado, const std::string& actual) {
  size_t a, b, c, d;
  if (!UbicarClave(editado, a, b) || editado.compare(a, b - a, kMascaraClave) != 0) return editado;
  if (!UbicarClave(actual, c, d)) return editado;
  // Editing "ana;********;srv1" to "eva;********;srv2" keeps the password of `actual` between the
  // new user and the new server.
  return editado.substr(0, a) + actual.substr(c, d - c) + editado.substr(b);
}

}  // namespace zunel
