/*
 * Walks the window tree of an X display from its roots down and gathers captions as UTF-8.
 * LeerTitulos goes level by level: the children found on one level are the windows asked about on
 * the next. PantallaX keeps its connection between calls, and Titulos and Responde both run
 * through Intentar, which drops a broken connection and may try once more with a new one. An error
 * about a single window costs only that window's data, while a lost connection makes the whole
 * query fail.
 */
#include "platform/ventanas/ventanas_x.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace zunel {
namespace {

// xcb hands out replies allocated with malloc, so they need free rather than delete.
struct Liberar {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Respuesta = std::unique_ptr<T, Liberar>;

// Reparenting window managers put a client at most a frame and a wrapper below the root; the
// extra level leaves room for managers that nest one more.
constexpr int kProfundidad = 4;
// In 32-bit units: long enough for any caption a person reads.
constexpr uint32_t kLargoTitulo = 1024;

constexpr xcb_atom_t kNinguno = XCB_ATOM_NONE;

struct Atomos {
  xcb_atom_t netWmName = kNinguno;
  xcb_atom_t utf8 = kNinguno;
  xcb_atom_t wmState = kNinguno;
};

// Atoms nobody has interned yet are on no window; asking for them must not create them.
Atomos LeerAtomos(xcb_connection_t* c) {
  const char* nombres[] = {"_NET_WM_NAME", "UTF8_STRING", "WM_STATE"};
  xcb_intern_atom_cookie_t pedidos[3];
  // All three requests leave before the first reply is awaited, so the lookup costs one round trip
  // instead of three.
  for (int i = 0; i < 3; ++i) {
    // The 1 is only_if_exists: an unknown name comes back as XCB_ATOM_NONE.
    pedidos[i] = xcb_intern_atom(c, 1, static_cast<uint16_t>(std::strlen(nombres[i])), nombres[i]);
  }
  xcb_atom_t atomos[3];
  for (int i = 0; i < 3; ++i) {
    xcb_generic_error_t* error = nullptr;
    Respuesta<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, pedidos[i], &error));
    std::free(error);
    atomos[i] = r ? r->atom : kNinguno;
  }
  return {atomos[0], atomos[1], atomos[2]};
}

Respuesta<xcb_get_property_reply_t> Propiedad(xcb_connection_t* c, xcb_get_property_cookie_t p) {
  xcb_generic_error_t* error = nullptr;
  Respuesta<xcb_get_property_reply_t> r(xcb_get_property_reply(c, p, &error));
  std::free(error);
  return r;
}

std::string DesdeLatin1(const char* texto, int largo) {
  std::string utf8;
  for (int i = 0; i < largo; ++i) {
    const auto b = static_cast<unsigned char>(texto[i]);
    // ASCII stays one byte and the rest become two: 0xE9 (é) gives 0xC3 0xA9.
    if (b < 0x80) {
      utf8 += static_cast<char>(b);
    } else {
      utf8 += static_cast<char>(0xC0 | (b >> 6));
      utf8 += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return utf8;
}

// STRING is Latin-1; COMPOUND_TEXT is read as its Latin-1 part.
std::optional<std::string> Texto(const xcb_get_property_reply_t* r, xcb_atom_t utf8,
                                 bool soloUtf8) {
  // Type None means the window lacks the property, and format 8 means its value is made of bytes.
  // With None ruled out here, a UTF8_STRING atom that does not exist cannot match the type below.
  if (!r || r->type == kNinguno || r->format != 8) return std::nullopt;
  const bool esUtf8 = r->type == utf8;
  if (soloUtf8 && !esUtf8) return std::nullopt;
  const auto* valor = static_cast<const char*>(xcb_get_property_value(r));
  const int largo = xcb_get_property_value_length(r);
  return esUtf8 ? std::string(valor, static_cast<size_t>(largo)) : DesdeLatin1(valor, largo);
}

struct Pedido {
  xcb_window_t ventana;
  xcb_get_property_cookie_t netWmName, wmName, wmState;
  xcb_query_tree_cookie_t hijos;
};

// Atoms are asked again on every lookup: one interned after the last lookup may be on pravik's
// window now.
std::vector<std::string> LeerTitulos(xcb_connection_t* c) {
  const Atomos atomos = LeerAtomos(c);

  std::vector<xcb_window_t> nivel;
  // A display may have several screens, each with its own root.
  for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it)) {
    nivel.push_back(it.data->root);
  }
  std::vector<std::string> titulos;
  for (int profundidad = 0; profundidad <= kProfundidad && !nivel.empty(); ++profundidad) {
    // Every request of a level goes out before the first reply is awaited.
    std::vector<Pedido> pedidos;
    for (const xcb_window_t v : nivel) {
      Pedido p{v, {}, {}, {}, {}};
      // Level 0 holds the roots, which are asked only for their children; the last level is asked
      // only for its properties.
      if (profundidad > 0) {
        if (atomos.netWmName != kNinguno) {
          p.netWmName = xcb_get_property(c, 0, v, atomos.netWmName, XCB_GET_PROPERTY_TYPE_ANY, 0,
                                         kLargoTitulo);
        }
        p.wmName =
            xcb_get_property(c, 0, v, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, kLargoTitulo);
        if (atomos.wmState != kNinguno) {
          // Length 0 fetches no value: the type in the reply already tells whether the property is
          // there.
          p.wmState = xcb_get_property(c, 0, v, atomos.wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 0);
        }
      }
      if (profundidad < kProfundidad) p.hijos = xcb_query_tree(c, v);
      pedidos.push_back(p);
    }

    std::vector<xcb_window_t> siguiente;
    for (const Pedido& p : pedidos) {
      bool cliente = false;
      if (profundidad > 0) {
        // A sequence of 0 marks a request that was never sent, for which no reply may be awaited.
        const auto estado = p.wmState.sequence ? Propiedad(c, p.wmState) : nullptr;
        cliente = estado && estado->type != kNinguno;
        const auto net = p.netWmName.sequence ? Propiedad(c, p.netWmName) : nullptr;
        const auto wm = Propiedad(c, p.wmName);
        // Deeper than one level below a frame, only a window manager's clients are top-level.
        if (profundidad <= 2 || cliente) {
          // _NET_WM_NAME comes first but counts only as UTF8_STRING; otherwise WM_NAME is used. A
          // window with neither adds nothing, while an empty caption is added as "".
          auto titulo = Texto(net.get(), atomos.utf8, true);
          if (!titulo) titulo = Texto(wm.get(), atomos.utf8, false);
          if (titulo) titulos.push_back(std::move(*titulo));
        }
      }
      if (profundidad == kProfundidad) continue;
      if (cliente) {
        // What lies inside a client is its own content, so the walk stops here. The children were
        // already asked for, and a reply neither read nor discarded would stay queued in the
        // connection.
        xcb_discard_reply(c, p.hijos.sequence);
        continue;
      }
      xcb_generic_error_t* error = nullptr;
      Respuesta<xcb_query_tree_reply_t> arbol(xcb_query_tree_reply(c, p.hijos, &error));
      std::free(error);
      // A window can vanish between being listed and being asked; it is passed over.
      if (!arbol) continue;
      const xcb_window_t* hijos = xcb_query_tree_children(arbol.get());
      // The children live inside the reply, so they are copied before arbol frees it.
      siguiente.insert(siguiente.end(), hijos, hijos + xcb_query_tree_children_length(arbol.get()));
    }
    nivel = std::move(siguiente);
  }
  return titulos;
}

}  // namespace

void PantallaX::Desconectar::operator()(xcb_connection_t* c) const {
  xcb_disconnect(c);
}

PantallaX::PantallaX(std::string pantalla) : pantalla_(std::move(pantalla)) {}
PantallaX::~PantallaX() = default;

// Returns the saved connection, or a new one if there is none or it has failed; null when no
// display answers. The pointer still belongs to conexion_.
xcb_connection_t* PantallaX::Conexion() {
  if (conexion_ && xcb_connection_has_error(conexion_.get())) conexion_.reset();
  if (!conexion_) {
    conexion_.reset(xcb_connect(pantalla_.empty() ? nullptr : pantalla_.c_str(), nullptr));
    // xcb_connect returns an object even on failure, so the error has to be asked for, and the
    // object still needs disconnecting.
    if (xcb_connection_has_error(conexion_.get())) conexion_.reset();
  }
  return conexion_.get();
}

// A saved connection may have died since its last use, for instance with a restarted server, so
// its failure earns a second pass. A connection made in this call gets none. The query can
// therefore run twice and must replace its result rather than add to it, as the assignment in
// Titulos does.
template <class Consulta>
bool PantallaX::Intentar(Consulta&& consulta) {
  for (int intento = 0; intento < 2; ++intento) {
    const bool guardada = conexion_ && !xcb_connection_has_error(conexion_.get());
    xcb_connection_t* c = Conexion();
    if (!c) return false;
    consulta(c);
    if (!xcb_connection_has_error(c)) return true;
    conexion_.reset();
    if (!guardada) return false;
  }
  return false;
}

std::optional<std::vector<std::string>> PantallaX::Titulos() {
  std::vector<std::string> titulos;
  if (!Intentar([&](xcb_connection_t* c) { titulos = LeerTitulos(c); })) return std::nullopt;
  return titulos;
}

bool PantallaX::Responde() {
  return Intentar([](xcb_connection_t* c) {
    // Any request with a reply would do: waiting for it forces a round trip, after which Intentar
    // sees whether the connection still holds.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  });
}

std::optional<std::vector<std::string>> TitulosVentanasX(const std::string& pantalla) {
  // The connection lasts for this one call and closes with the temporary object.
  return PantallaX(pantalla).Titulos();
}

}  // namespace zunel
