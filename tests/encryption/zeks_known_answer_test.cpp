// Freezes the ".zeks" format. The constants of zeks_format_constants.h, libsodium's
// primitives and the layout of doc/zeks-format.md together decide every byte of a
// file written under a given code, salt and stream header. These fingerprints were
// recorded once from the implementation and may never change: a failure here means
// stored documents would no longer open.

#include "encryption/zeks_stream.h"

#include "sha256.h"
#include "zeks_test_support.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <string>

namespace scrivlet {
namespace {

std::string subkeysOf(const ZeksKey& key) {
  std::string bytes(key.headerKey().begin(), key.headerKey().end());
  bytes.append(key.bodyKey().begin(), key.bodyKey().end());
  return bytes;
}

// The one derivation at the cost a real file is written with: about 256 MiB and a
// fraction of a second.
TEST(ZeksKnownAnswer, KeyAtTheDefaultCost) {
  const ZeksKeyResult result = deriveZeksKey(testing::kZeksCodeText, testing::kFixedSalt, ZeksKdfParameters{});
  ASSERT_EQ(result.outcome, Derivation::Derived);
  EXPECT_EQ(result.key->parameters(), (ZeksKdfParameters{3, 268435456}));
  EXPECT_EQ(testing::sha256Hex(subkeysOf(*result.key)), "716f99b391b8eb0d759f02b0ea943410998ff5ac9ce92e13e14e60bce5ffffe4");
}

TEST(ZeksKnownAnswer, FilesUnderAFixedCodeSaltAndStreamHeader) {
  const auto key = testing::cheapZeksKey();
  ASSERT_TRUE(key);
  EXPECT_EQ(testing::sha256Hex(subkeysOf(*key)), "2df334e81136c87afd404197784c51510f27d321cd25fe711f98f733af07c3ab");
  struct Case {
    std::size_t length;
    std::uint32_t chunkSize;
    TextEncoding encoding;
    const char* fileSha256;
  };
  const Case cases[] = {
      {0, zeks::kDefaultChunkSize, TextEncoding::Windows1251, "05fe52437cb0456ad98c8d768d1920a477c1b7b731b4a2d91e425b7fcb3f43df"},
      {1, zeks::kDefaultChunkSize, TextEncoding::Utf8, "55c5571150ff5bcf89b0669e5110956f9b8188d1b71704ef57fb67ef7cd5adeb"},
      {1000, 64, TextEncoding::Koi8R, "b637cfb571fcb3995eff939c3e9e4b34359861d43555a07d10f2080c705a3a21"},
      {zeks::kDefaultChunkSize + 1, zeks::kDefaultChunkSize, TextEncoding::Cp866, "ab18557081ae9aacc1d52f525c3a7dce7c87bc264093c6d835bc264aeb76ec32"},
  };
  for (const Case& c : cases) {
    const std::string file = testing::zeksFileOf(testing::sampleText(c.length), c.chunkSize, 777, c.encoding);
    EXPECT_EQ(testing::sha256Hex(file), c.fileSha256) << c.length;
  }
}

// doc/zeks-format.md gives the subkey derivation as plain keyed BLAKE2b, for
// bindings without crypto_kdf: this holds it to that.
TEST(ZeksKnownAnswer, SubkeysAreKeyedBlake2bAsDocumented) {
  const std::string password = "0123456789abcdefghijABCDEFGHIJ";
  const auto key = testing::cheapZeksKey(password);
  ASSERT_TRUE(key);
  std::array<unsigned char, 32> master{};
  ASSERT_EQ(crypto_pwhash(master.data(), master.size(), password.data(), password.size(), testing::kFixedSalt.data(),
                          testing::kCheapKdf.passes, testing::kCheapKdf.memoryBytes, crypto_pwhash_ALG_ARGON2ID13),
            0);
  for (const std::uint64_t id : {zeks::kHeaderMacSubkeyId, zeks::kBodySubkeyId}) {
    std::array<unsigned char, 16> salt{};
    for (std::size_t index = 0; index < 8; ++index) {
      salt[index] = static_cast<unsigned char>(id >> (8 * index));
    }
    std::array<unsigned char, 16> personal{};
    std::copy(zeks::kSubkeyContext.begin(), zeks::kSubkeyContext.end(), personal.begin());
    std::array<unsigned char, 32> subkey{};
    crypto_generichash_blake2b_salt_personal(subkey.data(), subkey.size(), nullptr, 0, master.data(), master.size(),
                                             salt.data(), personal.data());
    const auto expected = id == zeks::kHeaderMacSubkeyId ? key->headerKey() : key->bodyKey();
    EXPECT_TRUE(std::ranges::equal(subkey, expected)) << id;
  }
}

} // namespace
} // namespace scrivlet
