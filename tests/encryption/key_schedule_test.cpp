/*
 * Checks how a code text becomes key digits, and when it is refused. Texts go through
 * deriveKeyDigits, and the result is held against a fixed expectation, the slow schedule of
 * reference_cipher.h or the key of a second text. The paired texts show which characters count:
 * blanks are dropped, input is cut at 13000 characters and short texts are repeated. The tests
 * share only constant texts, so their order does not matter.
 */
#include "encryption/key_schedule.h"
#include "encryption/key_schedule_steps.h"

#include "platform/code_page.h"
#include "reference_cipher.h"
#include "test_keys.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace scrivlet {
namespace {

using testing::codeTextWithDigitsMostlyZero;
using testing::referenceDerive;

std::string repeated(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) {
    text += piece;
  }
  return text;
}

// 29 and 30 code characters spread among blanks of every kind.
const std::string kTwentyNine = "abc def\r\nghi jkl\rmno\npqr stu vwx yz012";
// Eight groups of three plus "yz012" make 29 code characters; the "!" just reaches the minimum of
// 30.
const std::string kThirty = kTwentyNine + "!";

// The cut at 13000 comes before the counting: 12971 blanks and 29 x fill the window, so the 100 y
// behind them cannot lift the count to 30. A tab is no blank and counts.
TEST(KeySchedule, OutcomesOfCodeTexts) {
  struct Case {
    const char* name;
    std::string text;
    Derivation expected;
  };
  // NUL bytes pass the count of 30 but have no bit set, and digits come from set bits, so they
  // yield none. A lone digit 1 among zeros does yield digits, but cannot reach the sum of 7 the
  // shuffle search needs.
  const Case cases[] = {
      {"empty", "", Derivation::NoCode},
      {"blanks and line breaks only", "   \r\n \r\n\n\r    ", Derivation::NoCode},
      {"29 code characters", kTwentyNine, Derivation::TooFewCharacters},
      {"30 code characters", kThirty, Derivation::Derived},
      {"29 code characters and a tab", kTwentyNine + "\t", Derivation::Derived},
      {"tabs only", std::string(30, '\t'), Derivation::Derived},
      {"only 29 within the first 13000", std::string(13000 - 29, ' ') + repeated("x", 29) + repeated("y", 100),
       Derivation::TooFewCharacters},
      {"30 ending at 13000", std::string(13000 - 30, '\n') + repeated("x", 30), Derivation::Derived},
      {"no code within the first 13000", std::string(13000, ' ') + repeated("x", 100), Derivation::NoCode},
      {"NUL bytes give no digits", std::string(40, '\0'), Derivation::NoUsableDigits},
      {"every digit 0", codeTextWithDigitsMostlyZero(0), Derivation::NoUsableDigits},
      {"a single digit 1 among 0s", codeTextWithDigitsMostlyZero(1), Derivation::NoUsableDigits},
      {"ten digits 1 among 0s", codeTextWithDigitsMostlyZero(10), Derivation::Derived},
      {"Cyrillic", cp1251FromUtf8("Съешь же ещё этих мягких французских булок, да выпей чаю"), Derivation::Derived},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DerivationResult result = deriveKeyDigits(c.text);
    EXPECT_EQ(result.outcome, c.expected);
    EXPECT_EQ(result.key != nullptr, c.expected == Derivation::Derived);
    EXPECT_EQ(referenceDerive(c.text).outcome, c.expected);
  }
}

// The one digit 1 gets this text past the check for all zeros, so the refusal has to come from the
// search itself.
TEST(KeySchedule, FewDigitsStopTheShuffleSearchAtTheLastPosition) {
  // The open case: digits from position 30867 to N that sum to less than 7. The
  // search stops at N and the text is refused, never read past the digits.
  const auto reference = referenceDerive(codeTextWithDigitsMostlyZero(1));
  EXPECT_TRUE(reference.shuffleSearchReachedEnd);
  EXPECT_EQ(reference.outcome, Derivation::NoUsableDigits);
}

TEST(KeySchedule, MatchesTheLiteralSchedule) {
  // 395 times 20 characters plus 9 is 7909, one short of the limit, so that text is laid twice;
  // plus 10 is 7910 and is used as it stands.
  const std::string cases[] = {
      kThirty,
      testing::firstCodeText(),
      cp1251FromUtf8("Ключ из кириллицы: Съешь же ещё этих мягких французских булок"),
      repeated("0123456789abcdefghij", 7909 / 20) + "012345678", // 7909 stripped
      repeated("0123456789abcdefghij", 7910 / 20) + "0123456789", // 7910 stripped
      testing::patternedText(20000, 3),                           // cut at 13000
      std::string(29, '\t') + "\x01",
      codeTextWithDigitsMostlyZero(10),
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.size());
    const DerivationResult fast = deriveKeyDigits(text);
    const auto reference = referenceDerive(text);
    // Stops on a mismatch, because the digits below exist only when both outcomes are Derived.
    ASSERT_EQ(fast.outcome, reference.outcome);
    if (fast.outcome != Derivation::Derived) {
      continue;
    }
    const auto& digits = fast.key->digits();
    // Passing both end iterators makes a difference in length fail too.
    EXPECT_TRUE(std::equal(digits.begin(), digits.end(), reference.digits.begin(), reference.digits.end()));
  }
}

TEST(KeySchedule, ShapeOfTheKeyDigits) {
  for (const std::string& text : {kThirty, testing::firstCodeText(), testing::patternedText(13000, 1)}) {
    const auto key = testing::deriveOrFail(text);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->digit(0), 0);
    for (std::size_t i = 1; i <= kKeyDigitCount; ++i) {
      // The cipher flips the bit 1U << digit of a byte, so a digit above 7 would fall outside it.
      ASSERT_LE(key->digit(i), 7) << i;
      // The second half repeats the first, which lets a reader run past kKeyDigitCount without
      // wrapping its index.
      ASSERT_EQ(key->digit(kKeyDigitCount + i), key->digit(i)) << i;
    }
  }
}

TEST(KeySchedule, TextsGivingTheSameKey) {
  const std::string base = testing::firstCodeText();
  std::string longText = testing::patternedText(12990, 5);
  std::replace(longText.begin(), longText.end(), ' ', 'S');
  std::replace(longText.begin(), longText.end(), '\r', 'R');
  std::replace(longText.begin(), longText.end(), '\n', 'N');
  std::string stripped30;
  for (char c : kThirty) {
    if (!key_schedule::isBlank(c)) {
      stripped30 += c;
    }
  }
  // 8000 code characters: stripped position 7685 onwards never reaches the key.
  const std::string eightThousand = testing::patternedText(8000, 9);
  std::string changedLate = eightThousand;
  const std::string strippedEight = key_schedule::stripBlanks(eightThousand);
  // With fewer characters there would be nothing to change, and the pair would be two equal texts.
  ASSERT_GT(strippedEight.size(), 7700U);
  // Find the 7685th code character in the unstripped text and change it.
  std::size_t seen = 0;
  // The loop goes on after the first hit, so each code character from the 7685th on changes, and
  // never into a blank. The limit follows from the 7650 shuffled characters read: they end in the
  // 68th block of 113, and 68 times 113 is 7684.
  for (std::size_t i = 0; i < changedLate.size(); ++i) {
    if (key_schedule::isBlank(changedLate[i])) {
      continue;
    }
    if (++seen >= 7685) {
      changedLate[i] = changedLate[i] == 'q' ? 'w' : 'q';
    }
  }

  struct Case {
    const char* name;
    std::string left;
    std::string right;
  };
  // 30 characters need 264 copies (7920) to reach 7910. Handing in 258 copies gives 7740, which is
  // laid twice, yet the text repeats with the same period.
  const Case cases[] = {
      {"blanks differ", base, "  The quick\r\nbrown fox jumps over the lazy dog\n0123 456789   "},
      {"line breaks differ", "ab\r\ncd\ref\ngh" + base, "abcdefgh" + base},
      {"after the 13000-character cut", longText + std::string(10, 'x') + "tail one",
       longText + std::string(10, 'x') + "other tail, longer"},
      {"30 characters and their 264 copies", stripped30, repeated(stripped30, 264)},
      {"30 characters and 258 copies", stripped30, repeated(stripped30, 258)},
      {"change after stripped position 7684", eightThousand, changedLate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto left = testing::deriveOrFail(c.left);
    const auto right = testing::deriveOrFail(c.right);
    ASSERT_TRUE(left && right);
    EXPECT_TRUE(left->digits() == right->digits());
  }
}

TEST(KeySchedule, TextsGivingDifferentKeys) {
  const std::string base = testing::patternedText(8000, 9);
  // The && skips the increment for blanks, so positions count code characters from 1.
  const auto changedAt = [&](std::size_t strippedPosition) {
    std::string text = base;
    std::size_t seen = 0;
    for (char& c : text) {
      if (!key_schedule::isBlank(c) && ++seen == strippedPosition) {
        c = c == 'q' ? 'w' : 'q';
        break;
      }
    }
    return text;
  };
  struct Case {
    const char* name;
    std::string left;
    std::string right;
  };
  // 7571 is 67 times 113, the end of the last block that is read in full.
  const Case cases[] = {
      {"first character", base, changedAt(1)},
      {"stripped position 7571", base, changedAt(7571)},
      {"one more character before the copies", kThirty, kThirty + "!"},
      {"tab counts", kThirty, kThirty + "\t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto left = testing::deriveOrFail(c.left);
    const auto right = testing::deriveOrFail(c.right);
    ASSERT_TRUE(left && right);
    EXPECT_FALSE(left->digits() == right->digits());
  }
}

TEST(KeySchedule, StrippedTextIsLaidEndToEnd) {
  struct Case {
    std::size_t strippedLength;
    std::size_t extendedLength;
  };
  // Whole copies are added until the length is at least 7910: 31 characters take 256 copies, 7936
  // in all.
  const Case cases[] = {{30, 7920}, {31, 7936}, {7909, 15818}, {7910, 7910}, {13000, 13000}};
  for (const Case& c : cases) {
    const std::string stripped = testing::patternedText(c.strippedLength, 2);
    const std::string extended = key_schedule::extendStrippedText(stripped);
    EXPECT_EQ(extended.size(), c.extendedLength) << c.strippedLength;
    EXPECT_EQ(extended.substr(0, stripped.size()), stripped);
    EXPECT_EQ(extended.substr(extended.size() - stripped.size()), stripped);
  }
}

TEST(KeySchedule, DerivingAgainGivesTheSameDigits) {
  const auto first = deriveKeyDigits(testing::secondCodeText());
  const auto second = deriveKeyDigits(testing::secondCodeText());
  ASSERT_TRUE(first.key && second.key);
  // Different pointers show two separate key objects, so the equal digits are not one shared
  // result.
  EXPECT_NE(first.key, second.key);
  EXPECT_TRUE(first.key->digits() == second.key->digits());
}

} // namespace
} // namespace scrivlet
