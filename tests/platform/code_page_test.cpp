/*
 * Checks the mapping between Windows-1251 bytes and Unicode, the UTF-8 string conversions in both
 * directions, and the comparison that ignores case. The tests share no state; the string tests
 * build their 1251 input from UTF-8 literals.
 */
#include "platform/code_page.h"

#include <gtest/gtest.h>

namespace scrivlet {
namespace {

TEST(CodePage, EveryByteRoundTripsThroughUnicode) {
  for (unsigned byte = 0; byte < 256; ++byte) {
    const char16_t character = unicodeFromCp1251(static_cast<unsigned char>(byte));
    const auto back = cp1251FromUnicode(character);
    // Stops here on an empty result, since the next line dereferences it.
    ASSERT_TRUE(back.has_value()) << byte;
    EXPECT_EQ(*back, byte);
  }
}

TEST(CodePage, KnownCharacters) {
  struct Case {
    unsigned char byte;
    char16_t character;
  };
  // 0x98 has no character in 1251, so it maps to the control code of the same number.
  const Case cases[] = {
      {0x41, u'A'},    {0xC0, u'А'},    {0xFF, u'я'},    {0xA8, u'Ё'},    {0xB8, u'ё'},
      {0xA0, 0x00A0},  {0x96, u'–'},    {0xB9, u'№'},    {0x98, 0x0098},  {0x88, u'€'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(unicodeFromCp1251(c.byte), c.character) << int(c.byte);
  }
}

TEST(CodePage, CharactersOutsideTheCodePage) {
  EXPECT_FALSE(cp1251FromUnicode(U'ä').has_value());
  EXPECT_FALSE(cp1251FromUnicode(U'中').has_value());
  EXPECT_FALSE(cp1251FromUnicode(U'😀').has_value());
  // The two bytes of ä become one '?'. The literal is split so that b is not read as another hex
  // digit.
  EXPECT_EQ(cp1251FromUtf8("a\xC3\xA4" "b"), "a?b");
  EXPECT_EQ(cp1251FromUtf8Exact("a\xC3\xA4" "b"), std::nullopt);
  EXPECT_EQ(cp1251FromUtf8Exact("\xFF"), std::nullopt);
}

TEST(CodePage, Utf8RoundTripOfAllBytes) {
  std::string all;
  for (unsigned byte = 0; byte < 256; ++byte) {
    all += static_cast<char>(byte);
  }
  EXPECT_EQ(cp1251FromUtf8Exact(utf8FromCp1251(all)), all);
  EXPECT_EQ(utf8FromCp1251(cp1251FromUtf8("Привет, Ёлка")), "Привет, Ёлка");
}

TEST(CodePage, CaseBlindComparison) {
  EXPECT_TRUE(equalsIgnoringCase(cp1251FromUtf8("Ёлка End"), cp1251FromUtf8("ёЛКА eND")));
  // These pairs lack the fixed distance of 0x20 that А–Я has: Ђ is 0x80 and ђ 0x90, but Ѓ is 0x81
  // and ѓ 0x83.
  EXPECT_TRUE(equalsIgnoringCase(cp1251FromUtf8("ЇІЄҐЎЈЉЊЋЌЏЂЃЅ"), cp1251FromUtf8("їієґўјљњћќџђѓѕ")));
  EXPECT_FALSE(equalsIgnoringCase("end", "ends"));
  EXPECT_FALSE(equalsIgnoringCase(cp1251FromUtf8("е"), "e")); // Cyrillic е is not Latin e
}

} // namespace
} // namespace scrivlet
