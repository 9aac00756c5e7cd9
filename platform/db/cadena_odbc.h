#pragma once
// From the provider text and the logon to an engine and, for SQL Server, the ODBC
// connection string that unixODBC hands to FreeTDS. Pure functions, no I/O.

#include <optional>
#include <string>
#include <string_view>

#include "platform/base_datos.h"

namespace zunel {

// "SQLite" in any letter case, blanks around it ignored, is the embedded file; any other
// provider text is SQL Server.
MotorBase MotorDeProveedor(std::string_view proveedor);

// The TDS protocol version that matches the provider: "7.3" for SQLNCLI10 and the older or
// unknown ones, "7.4" for SQLNCLI11 and MSOLEDBSQL. FreeTDS needs it stated: without it a
// silent server keeps the open waiting past every login time-out.
std::string_view VersionTds(std::string_view proveedor);

// DSN-less: DRIVER={d};SERVER=s;[PORT=p;][DATABASE=b;]UID=u;PWD={c};TDS_Version=v;
// Server texts: "(local)" and "." are this machine; "host\instance" asks the SQL Browser
// for the instance's port; "host,port" goes to the port. Values holding ";" or "{" go in
// braces. nullopt, with the reason in *error, when a value cannot be carried safely (a "}",
// which FreeTDS cannot unescape, ".dsn", which Qt's ODBC driver reads as a file data
// source) or the server text is unusable. The reason never holds the password.
std::optional<std::string> CadenaOdbc(const ParametrosConexion& parametros, std::string* error);

}  // namespace zunel
