/*
 * Encrypts settings under a key file and hashes operator passwords, both through libsodium.
 * Proteger and Revelar each load the key with LeerClave for that one call, and only Proteger may
 * call CrearClave, since a new key could not open texts sealed under a lost one. The password
 * hashes use no key file. Each public operation that needs libsodium passes through SodioListo
 * first.
 */
#include "platform/ajustes/secretos.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

namespace zunel {
namespace {

void Poner(std::string* error, std::string texto) {
  if (error) *error = std::move(texto);
}

bool SodioListo(std::string* error) {
  // The static runs sodium_init once per process and keeps its outcome; a return of 1 means it was
  // already started, hence the test for 0 or more.
  static const bool listo = sodium_init() >= 0;
  if (!listo) Poner(error, "libsodium cannot start");
  return listo;
}

// The key lives only as long as one operation.
struct Clave {
  std::array<unsigned char, crypto_secretbox_KEYBYTES> bytes;
  Clave() = default;
  // A copy would be one more place holding the key bytes.
  Clave(const Clave&) = delete;
  ~Clave() { sodium_memzero(bytes.data(), bytes.size()); }
};

// Erases a buffer of clear or key bytes on every way out.
struct Borrar {
  std::vector<unsigned char>& datos;
  ~Borrar() { sodium_memzero(datos.data(), datos.size()); }
};

// Falta is kept apart from Fallo so that Proteger creates a key only where none exists and never
// over one it could not read.
enum class Estado { Leida, Falta, Fallo };

std::string Motivo(const std::filesystem::path& ruta, const std::string& que) {
  return "key file " + ruta.string() + ": " + que;
}

// A write may take only part of the bytes, so the loop advances by what was taken and repeats a
// call interrupted by a signal.
bool EscribirTodo(int fd, const unsigned char* datos, size_t largo) {
  while (largo > 0) {
    ssize_t n = write(fd, datos, largo);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    datos += n;
    largo -= static_cast<size_t>(n);
  }
  return true;
}

Estado LeerClave(const std::filesystem::path& ruta, Clave& clave, std::string* error) {
  int fd = open(ruta.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return Estado::Falta;
    Poner(error, Motivo(ruta, errno == ELOOP ? "is a symbolic link" : std::strerror(errno)));
    return Estado::Fallo;
  }
  struct stat st {};
  // The checks use the open descriptor, not the path, so the file examined is the one read. The
  // size must match exactly: a longer file is refused, not cut.
  bool bien = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              st.st_size == static_cast<off_t>(clave.bytes.size());
  size_t leidos = 0;
  while (bien && leidos < clave.bytes.size()) {
    ssize_t n = read(fd, clave.bytes.data() + leidos, clave.bytes.size() - leidos);
    if (n < 0 && errno == EINTR) continue;
    // A read of 0 means the file ended before the key was full, which is a failure too.
    bien = n > 0;
    if (bien) leidos += static_cast<size_t>(n);
  }
  close(fd);
  if (!bien) Poner(error, Motivo(ruta, "not a key of this installation (wrong size or type)"));
  return bien ? Estado::Leida : Estado::Fallo;
}

// The key is written whole under a name of its own and then linked to its place, which fails
// when another program got there first: a reader never sees a half-written key, and the loser
// takes the winner's key.
bool CrearClave(const std::filesystem::path& ruta, std::string* error) {
  std::array<unsigned char, 8> azar;
  randombytes_buf(azar.data(), azar.size());
  // Two hex digits a byte plus the closing NUL: 8 bytes need 17 characters.
  std::array<char, 2 * azar.size() + 1> hex;
  sodium_bin2hex(hex.data(), hex.size(), azar.data(), azar.size());
  const std::filesystem::path nueva = ruta.string() + ".nueva-" + hex.data();

  int fd = open(nueva.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    Poner(error, Motivo(ruta, std::string("cannot be created: ") + std::strerror(errno)));
    return false;
  }
  Clave clave;
  crypto_secretbox_keygen(clave.bytes.data());
  // Synced before the link, so the key's final name does not appear ahead of its contents on disk.
  bool escrita = EscribirTodo(fd, clave.bytes.data(), clave.bytes.size()) && fsync(fd) == 0;
  // Saved at once, because close, link and unlink can each change errno before the message is
  // built.
  int errorEscritura = errno;
  close(fd);
  // link never replaces an existing file, as rename would. EEXIST therefore counts as success: a
  // key is in place, though not this one.
  bool enSuSitio = escrita && (link(nueva.c_str(), ruta.c_str()) == 0 || errno == EEXIST);
  int errorEnlace = errno;
  // Removes just the temporary name; after a successful link the file lives on under its final
  // one.
  unlink(nueva.c_str());
  if (!enSuSitio) {
    Poner(error, Motivo(ruta, std::string("cannot be created: ") +
                                  std::strerror(escrita ? errorEnlace : errorEscritura)));
  }
  return enSuSitio;
}

}  // namespace

std::optional<std::string> Secretos::Proteger(const std::string& claro, std::string* error) {
  Poner(error, "");
  if (!SodioListo(error)) return std::nullopt;
  Clave clave;
  Estado estado = LeerClave(ruta_, clave, error);
  if (estado == Estado::Falta) {
    if (!CrearClave(ruta_, error)) return std::nullopt;
    // Read back from the file instead of reusing the generated bytes, since the key in place may
    // be another program's.
    estado = LeerClave(ruta_, clave, error);
  }
  if (estado != Estado::Leida) return std::nullopt;

  // Layout: 24 bytes of nonce, 16 of authentication tag, then the ciphertext, as long as the text.
  // A text of 5 bytes gives 45, which become 60 base64 characters, 64 with the prefix.
  std::vector<unsigned char> caja(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                  claro.size());
  // Each call needs a new nonce: repeating one under the same key would expose relations between
  // the texts. It also makes equal texts come out different.
  randombytes_buf(caja.data(), crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(caja.data() + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(claro.data()), claro.size(),
                        caja.data(), clave.bytes.data());
  std::string base64(sodium_base64_ENCODED_LEN(caja.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(base64.data(), base64.size(), caja.data(), caja.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  // The encoded length counts the closing NUL, which is cut off here.
  base64.resize(std::strlen(base64.c_str()));
  return std::string(kPrefijo) + base64;
}

std::optional<std::string> Secretos::Revelar(const std::string& texto, std::string* error) const {
  Poner(error, "");
  if (!Protegido(texto)) return texto;
  if (!SodioListo(error)) return std::nullopt;

  const std::string_view base64 = std::string_view(texto).substr(kPrefijo.size());
  // Decoded bytes are fewer than their base64 characters, so this size is enough; largo receives
  // the real count.
  std::vector<unsigned char> caja(base64.size());
  size_t largo = 0;
  // When given this pointer, the decoder can stop at a foreign character without reporting an
  // error, so the end position is compared as well.
  const char* fin = nullptr;
  // An empty text would hand libsodium the null buffer of an empty vector.
  if (base64.empty() ||
      sodium_base642bin(caja.data(), caja.size(), base64.data(), base64.size(), nullptr, &largo,
                        &fin, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      fin != base64.data() + base64.size() ||
      largo < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
    Poner(error, "a protected setting is damaged");
    return std::nullopt;
  }
  Clave clave;
  Estado estado = LeerClave(ruta_, clave, error);
  if (estado == Estado::Falta) {
    Poner(error, Motivo(ruta_, "missing, so a protected setting cannot be read"));
  }
  if (estado != Estado::Leida) return std::nullopt;

  // Cannot wrap below zero: anything shorter than nonce and tag was refused above. Exactly 40
  // bytes is a protected empty text.
  std::vector<unsigned char> claro(largo - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES);
  Borrar borrar{claro};
  if (crypto_secretbox_open_easy(claro.data(), caja.data() + crypto_secretbox_NONCEBYTES,
                                 largo - crypto_secretbox_NONCEBYTES, caja.data(),
                                 clave.bytes.data()) != 0) {
    Poner(error, "a protected setting cannot be decrypted with " + ruta_.string() +
                     " (another installation's key, or a changed text)");
    return std::nullopt;
  }
  return std::string(claro.begin(), claro.end());
}

bool Secretos::ClaveInsegura() const {
  struct stat st {};
  // lstat examines the entry itself, so a symbolic link is judged by its own mode and not its
  // target's.
  if (lstat(ruta_.c_str(), &st) != 0) return false;
  // Mode 0640 gives true through the group read bit; 0600 gives false.
  return (st.st_mode & (S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH)) != 0;
}

// The salt is random, so hashing one password twice gives different strings; compare with
// VerificarClave, not by equality.
std::optional<std::string> Secretos::HashClave(const std::string& clave) {
  if (!SodioListo(nullptr)) return std::nullopt;
  std::array<char, crypto_pwhash_STRBYTES> hash{};
  if (crypto_pwhash_str_alg(hash.data(), clave.data(), clave.size(),
                            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                            crypto_pwhash_ALG_ARGON2ID13) != 0) {
    return std::nullopt;
  }
  return std::string(hash.data());
}

bool Secretos::VerificarClave(const std::string& hash, const std::string& clave) {
  // The length limit leaves room for at least one NUL after the copied hash.
  if (!SodioListo(nullptr) || !EsHash(hash) || hash.size() >= crypto_pwhash_STRBYTES) return false;
  // Verification takes a NUL-terminated string; the zero filling ends a hash shorter than the
  // array.
  std::array<char, crypto_pwhash_STRBYTES> copia{};
  std::memcpy(copia.data(), hash.data(), hash.size());
  return crypto_pwhash_str_verify(copia.data(), clave.data(), clave.size()) == 0;
}

}  // namespace zunel
