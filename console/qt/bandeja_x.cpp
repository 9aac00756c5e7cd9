/*
 * Asks the X server whether a client owns the system tray selection of screen 0; without an X
 * connection the answer is false.
 */
#include "console/qt/bandeja_x.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>
#include <string>

namespace zunel {

bool HayBandejaX() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c) return false;
  // The system tray protocol: the tray of screen n owns the selection _NET_SYSTEM_TRAY_Sn.
  static const xcb_atom_t seleccion = [c] {
    const std::string nombre = "_NET_SYSTEM_TRAY_S0";
    auto* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(nombre.size()), nombre.c_str()), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_NONE;
    // The caller owns an xcb reply and must release it with free, which also accepts the null
    // pointer of a failed request.
    std::free(r);
    return a;
  }();
  if (seleccion == XCB_NONE) return false;
  auto* dueno = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, seleccion), nullptr);
  const bool hay = dueno && dueno->owner != XCB_NONE;
  std::free(dueno);
  return hay;
}

}  // namespace zunel
