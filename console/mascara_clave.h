#pragma once
// The database logon "user;password;server" as Textdbserver shows it: the password masked.

#include <string>

namespace zunel {

constexpr const char* kMascaraClave = "********";

// The password part lies between the first and the second ";": [inicio, fin).
bool UbicarClave(const std::string& dbserver, size_t& inicio, size_t& fin);

// The password part as kMascaraClave; an empty password part stays empty.
std::string EnmascararServidor(const std::string& dbserver);
// The operator's edit of the masked text; a password part left as the mask keeps the
// password of `actual`.
std::string AplicarEdicionServidor(const std::string& editado, const std::string& actual);

}  // namespace zunel
