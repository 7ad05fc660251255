// Freezes the encrypted document format. The constants of format_constants.h and the
// algorithm together decide every byte of every ".zek5" file; a document written
// today must open under the same code in every later build. These fingerprints were
// recorded once from the implementation (itself checked against the literal
// schedule and bit loop of reference_cipher.h) and may never be changed: a failure
// here means stored documents would no longer open.

#include "encryption/document_crypt.h"
#include "encryption/key_schedule.h"

#include "platform/code_page.h"
#include "sha256.h"

#include <gtest/gtest.h>

namespace scrivlet {
namespace {

std::string knownText(std::size_t length) {
  const std::string line = cp1251FromUtf8("Строка текста, line of text 0123456789.\r\n");
  std::string text;
  while (text.size() < length) {
    text += line;
  }
  text.resize(length);
  return text;
}

TEST(KnownAnswer, FilesUnderAFixedCode) {
  const std::string codeText =
      cp1251FromUtf8("Код для проверки формата:\r\nпусть он будет длинным, 30 символов и больше.\r\n\tTab!");
  const DerivationResult derived = deriveKeyDigits(codeText);
  ASSERT_EQ(derived.outcome, Derivation::Derived);
  const auto& digits = derived.key->digits();
  EXPECT_EQ(testing::sha256Hex(std::string(digits.begin(), digits.end())), "096daba05ef3e3eeab1283aee189a171c17ebcb022de51c27449f2ce203b904b");

  struct Case {
    std::string text;
    const char* fileSha256;
  };
  const Case cases[] = {
      {"", "63204db726bd8eb3763a1551d4c00f391e8dfb22d30ad43d8b74ccee15a90a57"},
      {"x", "788d6093ced2377aea4f71e807e8da3183ddf4de0d6b93508d90dd2e8f761224"},
      {cp1251FromUtf8("Привет!\r\nВторая строка."), "5afad2725dc22c58628835db81501a6227d53077b617ee418c5ab3d0bec8181b"},
      {knownText(99), "234ce67bf23d09430c632e18a9f04732a26907084dc6ff00c735adfcd4213654"},
      {knownText(100), "79d3302e44e2a9f9361a3eb784c48e90de9e748575426ca04fa2f9480e031afd"},
      {knownText(12288), "b37c902f8ad64b54c54b304d737853d352c56ac48309d5410db28c9e2e1ee810"},
      {knownText(12289), "b2a7d519aad6580fd6e9c72d313b5711d169585dd984ddedc03ff87dc5133668"},
      {knownText(100000), "6c890adc1d244f766a5a30636cebefb891364fec836aa71effb682cc99ad85eb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.size());
    const std::string file = encryptDocument(derived.key, c.text);
    EXPECT_EQ(testing::sha256Hex(file), c.fileSha256);
  }
}

TEST(KnownAnswer, Sha256OfTheTestItself) {
  EXPECT_EQ(testing::sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(testing::sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(testing::sha256Hex(std::string(1000, 'a')),
            "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3");
}

} // namespace
} // namespace scrivlet
