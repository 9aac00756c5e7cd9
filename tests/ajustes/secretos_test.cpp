// Protected settings and password hashes, with real key files in temporary folders.
#include "platform/ajustes/secretos.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <latch>
#include <thread>
#include <vector>

#include "tests/support/carpeta_temporal.h"

namespace zunel {
namespace {

namespace fs = std::filesystem;

constexpr const char* kClave = "zunel.key";

// Keeps the permission and special mode bits, so a comparison is of the exact mode and not of a
// few bits in it.
fs::perms Modo(const fs::path& ruta) {
  return fs::status(ruta).permissions() & fs::perms::mask;
}

TEST(Secretos, IdaYVuelta) {
  prueba::CarpetaTemporal carpeta;
  Secretos secretos(carpeta.Ruta(), kClave);
  const std::string claros[] = {"kpw912", "", "sa;clave=con,coma\\y ñ", std::string(1000, 'x')};
  for (const std::string& claro : claros) {
    SCOPED_TRACE(claro.substr(0, 20));
    std::string error = "sin tocar";
    auto protegido = secretos.Proteger(claro, &error);
    ASSERT_TRUE(protegido) << error;
    EXPECT_EQ(error, "");
    EXPECT_TRUE(protegido->starts_with("enc:"));
    // An empty text is protected like the others but skipped here, since an empty string is found
    // in every string.
    if (!claro.empty()) {
      EXPECT_EQ(protegido->find(claro), std::string::npos);
    }
    EXPECT_NE(secretos.Proteger(claro), protegido) << "a fresh nonce each time";
    // A second object does the reading, which proves that the key comes from the file and not from
    // the memory of the one that protected the text.
    EXPECT_EQ(Secretos(carpeta.Ruta(), kClave).Revelar(*protegido, &error), claro);
    EXPECT_EQ(error, "");
  }
}

// Only the exact prefix "enc:" at the very start marks a protected text. Another case or a blank
// in front makes it clear text, which comes back unchanged.
TEST(Secretos, UnTextoClaroSeUsaTalCual) {
  prueba::CarpetaTemporal carpeta;
  Secretos secretos(carpeta.Ruta(), kClave);
  for (const std::string claro : {"kpw912", "", "Enc:no", " enc:no"}) {
    EXPECT_EQ(secretos.Revelar(claro), claro);
  }
  EXPECT_FALSE(fs::exists(carpeta / kClave)) << "reading clear text needs no key";
}

TEST(Secretos, LoQueNoSeDescifraSeRechaza) {
  prueba::CarpetaTemporal carpeta, otra;
  Secretos secretos(carpeta.Ruta(), kClave);
  const std::string bueno = *secretos.Proteger("kpw912");
  std::string alterado = bueno;
  // Index 10 lies past the four characters of the prefix. Exchanging one letter for another keeps
  // the text valid Base64, so the refusal has to come from the decryption and not from the
  // decoding.
  alterado[10] = alterado[10] == 'A' ? 'B' : 'A';
  // The other folder gets a key of its own before the loop, so its row fails because the key is a
  // different one and not because there is none.
  const struct {
    const char* nombre;
    std::string texto;
    fs::path carpeta;
  } casos[] = {
      {"CifradoAlterado", alterado, carpeta.Ruta()},
      {"Truncado", bueno.substr(0, bueno.size() - 4), carpeta.Ruta()},
      {"Corto", "enc:AAAA", carpeta.Ruta()},
      {"NoEsBase64", "enc:kpw912*", carpeta.Ruta()},
      {"SoloElPrefijo", "enc:", carpeta.Ruta()},
      {"ClaveDeOtraInstalacion", bueno, otra.Ruta()},
  };
  *Secretos(otra.Ruta(), kClave).Proteger("crea la otra clave");
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::string error;
    EXPECT_EQ(Secretos(c.carpeta, kClave).Revelar(c.texto, &error), std::nullopt);
    EXPECT_NE(error, "");
  }
  fs::remove(carpeta / kClave);
  std::string error;
  // This object has already used the key to protect the text, yet it must fail once the file is
  // gone: the key may not be served from memory.
  EXPECT_EQ(secretos.Revelar(bueno, &error), std::nullopt);
  EXPECT_NE(error, "");
  EXPECT_FALSE(fs::exists(carpeta / kClave)) << "a missing key is not made up when reading";
}

// A key that does not exist yet is not reported as insecure. The first protection creates it with
// 32 bytes and access for its owner alone; after that, one extra bit for group or others is enough
// for the warning.
TEST(Secretos, ArchivoDeClaveSoloDelDueno) {
  prueba::CarpetaTemporal carpeta;
  Secretos secretos(carpeta.Ruta(), kClave);
  EXPECT_FALSE(secretos.ClaveInsegura());
  ASSERT_TRUE(secretos.Proteger("x"));
  EXPECT_EQ(Modo(carpeta / kClave), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::file_size(carpeta / kClave), 32u);
  EXPECT_FALSE(secretos.ClaveInsegura());
  for (fs::perms extra : {fs::perms::group_read, fs::perms::others_read, fs::perms::group_write}) {
    fs::permissions(carpeta / kClave, fs::perms::owner_read | fs::perms::owner_write | extra);
    EXPECT_TRUE(secretos.ClaveInsegura());
  }
}

// Whatever already stands at the key's path is left alone and protection fails, since a replaced
// key would make the texts protected with the old one unreadable.
TEST(Secretos, UnaClaveQueNoSirveNoSeReemplaza) {
  const struct {
    const char* nombre;
    void (*preparar)(const prueba::CarpetaTemporal&);
  } casos[] = {
      {"EnlaceSimbolico",
       [](const prueba::CarpetaTemporal& c) {
         c.Escribir("ajena", "");
         fs::create_symlink(c / "ajena", c / kClave);
       }},
      {"TamanoEquivocado", [](const prueba::CarpetaTemporal& c) { c.Escribir(kClave, "corta"); }},
      {"EsUnaCarpeta", [](const prueba::CarpetaTemporal& c) { fs::create_directory(c / kClave); }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    prueba::CarpetaTemporal carpeta;
    c.preparar(carpeta);
    // Looks at the link itself and not at its target, so a link replaced by a regular file would
    // show up as a change of type.
    const auto antes = fs::symlink_status(carpeta / kClave).type();
    std::string error;
    EXPECT_EQ(Secretos(carpeta.Ruta(), kClave).Proteger("x", &error), std::nullopt);
    EXPECT_NE(error, "");
    EXPECT_EQ(fs::symlink_status(carpeta / kClave).type(), antes);
    if (fs::exists(carpeta / "ajena")) {
      EXPECT_EQ(carpeta.Leer("ajena"), "");
    }
    if (antes == fs::file_type::regular) {
      EXPECT_EQ(carpeta.Leer(kClave), "corta");
    }
  }
}

// Programs that protect their first secret at the same moment all end up with one key.
TEST(Secretos, PrimerUsoSimultaneoDejaUnaSolaClave) {
  constexpr int kHilos = 8;
  // Each round needs a new folder, because the threads can only compete while no key exists.
  for (int ronda = 0; ronda < 20; ++ronda) {
    prueba::CarpetaTemporal carpeta;
    // Sized beforehand so that each thread writes to its own element and no lock is needed; the
    // results are read after the joins.
    std::vector<std::optional<std::string>> protegidos(kHilos);
    std::latch salida(kHilos);
    std::vector<std::thread> hilos;
    for (int i = 0; i < kHilos; ++i) {
      hilos.emplace_back([&, i] {
        Secretos secretos(carpeta.Ruta(), kClave);
        // Holds the threads until all eight have arrived, so that their first calls to Proteger
        // overlap as much as possible.
        salida.arrive_and_wait();
        protegidos[i] = secretos.Proteger("clave " + std::to_string(i));
      });
    }
    for (auto& h : hilos) h.join();
    // Reads all eight texts with the key left on disk. Had two threads kept different keys, the
    // texts of one of them would fail here.
    Secretos lector(carpeta.Ruta(), kClave);
    for (int i = 0; i < kHilos; ++i) {
      ASSERT_TRUE(protegidos[i]) << "ronda " << ronda << " hilo " << i;
      EXPECT_EQ(lector.Revelar(*protegidos[i]), "clave " + std::to_string(i));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(carpeta.Ruta()), fs::directory_iterator()), 1)
        << "only the key file is left";
  }
}

// The salt is stored inside the hash, so two hashes of one password differ and a check has to go
// through VerificarClave, not through a comparison of hashes. A stored clear text does not verify
// even against itself, and an empty hash does not accept an empty password.
TEST(Secretos, HashDeClave) {
  const auto hash = Secretos::HashClave("kpw912");
  ASSERT_TRUE(hash);
  EXPECT_TRUE(hash->starts_with("$argon2id$"));
  EXPECT_TRUE(Secretos::EsHash(*hash));
  EXPECT_NE(Secretos::HashClave("kpw912"), hash) << "a fresh salt each time";
  const struct {
    std::string hash, clave;
    bool vale;
  } casos[] = {
      {*hash, "kpw912", true}, {*hash, "kpw913", false},  {*hash, "KPW912", false},
      {*hash, "", false},      {*hash, "kpw912 ", false}, {"kpw912", "kpw912", false},
      {"", "", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.hash + " / " + c.clave);
    EXPECT_EQ(Secretos::VerificarClave(c.hash, c.clave), c.vale);
  }
}

}  // namespace
}  // namespace zunel
