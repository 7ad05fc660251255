/*
 * Runs IniFile against real files: a test lays down exact bytes, calls the class, then compares
 * both the values it reports and the bytes it leaves on disk. The fixture gives each test a
 * temporary folder and builds paths in CP1251, which helpers convert with nativeFileName before
 * opening a file. Many tests keep one IniFile object while the file is rewritten around it, so a
 * read has to reflect what the file holds at that moment. A derived fixture adds a store in a
 * folder with a Cyrillic name and checks what a refused write reports and leaves behind.
 */
#include "platform/ini_file.h"

#include "documents/unprivileged.h"

#include "platform/code_page.h"
#include "platform/error.h"
#include "platform/file_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace scrivlet {
namespace {

// A fresh temporary folder per test; the files in it are named by program paths.
class IniFileTest : public ::testing::Test {
protected:
  // mkdtemp replaces the X characters inside the buffer it is given, so the pattern must be a
  // mutable string, and m_folder takes its value only after the call.
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "ini_file_test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_folder = pattern;
  }
  // Removal needs write permission on the folder, so the owner's rights come back first. Both
  // calls take an error code instead of throwing, which keeps a cleanup problem from masking the
  // result of the test.
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(m_folder, ignored);
  }

  // The result holds CP1251 bytes. A name beyond ASCII has to pass through nativeFileName before
  // it reaches the file system, as the two helpers below do.
  std::string file(std::string_view utf8Name) const { return m_folder + "/" + cp1251FromUtf8(utf8Name); }

  // Binary mode keeps every CR and LF as given, and truncation drops whatever the file held
  // before. The assertion needs a function that returns void, and when it fails it leaves only
  // this helper, not the calling test.
  static void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(nativeFileName(path), std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
  }

  // A file that cannot be opened gives an empty string, just as an empty file does, so a caller
  // that must tell the two apart has to check for existence itself.
  static std::string readBytes(const std::string& path) {
    std::string bytes;
    std::FILE* in = std::fopen(nativeFileName(path).c_str(), "rb");
    if (in == nullptr) {
      return bytes;
    }
    char buffer[4096];
    // Appending by count keeps zero bytes, which some of the tests store on purpose. The loop ends
    // when fread delivers nothing more.
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, in)) > 0;) {
      bytes.append(buffer, count);
    }
    std::fclose(in);
    return bytes;
  }

  // Counts LF bytes only: a CR LF pair counts once and a lone CR not at all.
  static long countLineEnds(const std::string& bytes) { return std::count(bytes.begin(), bytes.end(), '\n'); }

  std::string m_folder;
};

// The literals in these tests are UTF-8 while IniFile works on CP1251 bytes, so text beyond ASCII
// goes through here before it is stored or compared.
std::string cp(std::string_view utf8) {
  return cp1251FromUtf8(utf8);
}

TEST_F(IniFileTest, MissingOrUnreadableFileReadsAsEmpty) {
  // A folder under the file's name exists but cannot be read as a file, and that holds for root
  // too, unlike a case built on permission bits.
  const std::string folder = file("folder.ini");
  std::filesystem::create_directory(folder);
  for (const std::string& path : {file("missing.ini"), folder}) {
    IniFile ini(path, SectionNames::CaseBlind);
    EXPECT_EQ(ini.readInteger("fon1", "prok", 3), 3) << path;
    EXPECT_EQ(ini.readString("fon1", "ab3", "Arial"), "Arial");
    EXPECT_FALSE(ini.sectionExists("fon1"));
    EXPECT_FALSE(ini.valueExists("fon1", "prok"));
    EXPECT_TRUE(ini.keyNames("fon1").empty());
    EXPECT_TRUE(ini.sectionNames().empty());
  }
  IniFile missing(file("missing.ini"), SectionNames::CaseBlind);
  // Deleting what is not there counts as success, even when the file itself is missing.
  EXPECT_TRUE(missing.deleteKey("fon1", "prok"));
  missing.eraseSection("fon1");
  EXPECT_FALSE(std::filesystem::exists(file("missing.ini"))) << "nothing to change creates no file";
}

TEST_F(IniFileTest, ReadsIntegersAsDecimalOrHexadecimal) {
  struct Case {
    const char* stored;
    int expected;
  };
  // None of the stored texts below means 77, so a result of 77 shows that the text was refused.
  constexpr int kDefault = 77;
  // Decimal numbers must fit a signed 32-bit int, so 2147483648 gives the default. Hexadecimal
  // ones may fill all 32 bits and are then read as signed: $FFFFFFFF is -1 and 0x80000000 is
  // INT_MIN. Leading zeros do not count against the width, so the nine digits of $000000001 give
  // 1, while $100000000 needs a 33rd bit and is refused. Blanks around the number are allowed; a
  // plus sign, a sign next to a hexadecimal prefix or trailing text is not.
  const Case cases[] = {
      {"12", 12},          {"-5", -5},          {" \t42 ", 42},         {"0", 0},
      {"007", 7},          {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
      {"$FF", 255},        {"$ff", 255},        {"0x10", 16},           {"0X1f", 31},
      {"$FFFFFFFF", -1},   {"0x80000000", INT_MIN}, {"$000000001", 1},
      {"2147483648", kDefault},  {"-2147483649", kDefault}, {"99999999999", kDefault},
      {"$100000000", kDefault},  {"0x1FFFFFFFF", kDefault},
      {"", kDefault},      {"abc", kDefault},   {"12abc", kDefault},    {"1 2", kDefault},
      {"+5", kDefault},    {"-", kDefault},     {"- 5", kDefault},      {"$", kDefault},
      {"0x", kDefault},    {"$G1", kDefault},   {"$-1", kDefault},      {"-$1", kDefault},
      {"1.5", kDefault},
  };
  const std::string path = file("numbers.ini");
  // One object serves all cases although the file is replaced before each read. Contents
  // remembered from an earlier read would give the previous case's number.
  IniFile ini(path, SectionNames::CaseBlind);
  for (const Case& c : cases) {
    writeBytes(path, std::string("[fon1]\r\nprok=") + c.stored + "\r\n");
    EXPECT_EQ(ini.readInteger("fon1", "prok", kDefault), c.expected) << '"' << c.stored << '"';
  }
  // The file still holds its last case here, so these two reads check an absent key and an absent
  // section in a file that does exist.
  EXPECT_EQ(ini.readInteger("fon1", "other", kDefault), kDefault);
  EXPECT_EQ(ini.readInteger("other", "prok", kDefault), kDefault);
}

TEST_F(IniFileTest, WritesIntegersInDecimal) {
  const std::string path = file("numbers.ini");
  IniFile ini(path, SectionNames::CaseBlind);
  // The first write creates the file and its section, and the later ones replace the value. The
  // file therefore stays at two lines however many numbers have been written.
  for (const int value : {0, 7, -1, INT_MAX, INT_MIN}) {
    ini.writeInteger("fon1", "prok", value);
    EXPECT_EQ(readBytes(path), "[fon1]\r\nprok=" + std::to_string(value) + "\r\n");
    EXPECT_EQ(ini.readInteger("fon1", "prok", 77), value);
  }
}

// Ordinary names and values appear in the file as they are; the few bytes that would
// change the structure of a line are escaped. These stored forms are what existing
// files hold, so they must not change.
TEST_F(IniFileTest, StoredForms) {
  struct Case {
    std::string section;
    std::string key;
    std::string value;
    std::string fileText;
  };
  // An escaped byte becomes a percent sign and two uppercase hexadecimal digits. What is escaped
  // depends on the place: brackets in a section name, an equals sign or a leading semicolon in a
  // key, but neither of those in a value. Blanks are escaped only at the ends, so " v " becomes
  // %20v%20 while Times New Roman stays as it is. The percent sign is escaped as well, or reading
  // could not tell it from an escape. The value with a zero byte needs its length of 5 spelled
  // out, since a plain literal would end after x.
  const Case cases[] = {
      {"/home/a/notes.txt", "end", "12", "[/home/a/notes.txt]\r\nend=12\r\n"},
      {"fon1", "ab3", "Times New Roman", "[fon1]\r\nab3=Times New Roman\r\n"},
      {"/home/a/[2024] notes.txt", cp("Глава 1"), "3", "[/home/a/%5B2024%5D notes.txt]\r\n" + cp("Глава 1") + "=3\r\n"},
      {"s", "a=b", "x=y", "[s]\r\na%3Db=x=y\r\n"},
      {"s", ";c", ";c", "[s]\r\n%3Bc=;c\r\n"},
      {"s", " k\t", " v ", "[s]\r\n%20k%09=%20v%20\r\n"},
      {"s", "100%", "50%", "[s]\r\n100%25=50%25\r\n"},
      {"s", "a\r\nb", std::string("x\0y\nz", 5), "[s]\r\na%0D%0Ab=x%00y%0Az\r\n"},
  };
  const std::string path = file("forms.ini");
  for (const Case& c : cases) {
    // Starting without a file makes the text compared below the outcome of a single write.
    std::filesystem::remove(path);
    IniFile ini(path, SectionNames::AsFileNames);
    ini.writeString(c.section, c.key, c.value);
    EXPECT_EQ(readBytes(path), c.fileText);
  }
}

TEST_F(IniFileTest, NamesAndValuesReadBackExactly) {
  // Each text would be damaged by a plain line format in some way: cut, trimmed, taken for a
  // header or a comment, or split over two lines. "%41" would come back as "A" if its percent sign
  // were stored unescaped.
  const std::string tricky[] = {
      "a=b", "[x]", "x]", "[", ";c", "a;b", " lead", "trail ", "\tboth ", " ", "", "a\r\nb", "line\n",
      "\r", std::string("nul\0byte", 8), "100%", "%41", "%", "/home/a/[2024] notes.txt", cp("Ёлка ]["),
  };
  const std::string path = file("names.ini");
  for (const std::string& text : tricky) {
    SCOPED_TRACE(::testing::PrintToString(text));
    std::filesystem::remove(path);
    IniFile ini(path, SectionNames::AsFileNames);
    // The same text serves as section, key and value, so one write tries it in all three places.
    // The second write adds a plain section that must stay apart from it.
    ini.writeString(text, text, text);
    ini.writeString("other", "k", text);
    EXPECT_EQ(ini.readString(text, text, "default"), text);
    EXPECT_EQ(ini.readString("other", "k", "default"), text);
    EXPECT_TRUE(ini.sectionExists(text));
    EXPECT_TRUE(ini.valueExists(text, text));
    EXPECT_EQ(ini.keyNames(text), std::vector<std::string>{text});
    EXPECT_EQ(ini.sectionNames(), (std::vector<std::string>{text, "other"}));
    // Two headers and two key lines make four line ends.
    EXPECT_EQ(countLineEnds(readBytes(path)), 4) << "a line break in a name or value must add no line";

    ini.writeString(text, text, "again");
    EXPECT_EQ(ini.readString(text, text, "default"), "again");
    EXPECT_EQ(countLineEnds(readBytes(path)), 4) << "rewriting the key must find it";
    EXPECT_TRUE(ini.deleteKey(text, text));
    EXPECT_FALSE(ini.valueExists(text, text));
    // Deleting the last key leaves the header in the file, so the section has to be erased as well
    // before its name leaves the listing.
    ini.eraseSection(text);
    EXPECT_EQ(ini.sectionNames(), std::vector<std::string>{"other"});
  }
}

TEST_F(IniFileTest, StringValuesAreCutAt2047Characters) {
  const std::string path = file("long.ini");
  IniFile ini(path, SectionNames::CaseBlind);
  // The value has 2049 characters, and the two that must be missing from the result are y and z,
  // so a cut at the wrong place shows at once.
  const std::string longValue = std::string(2047, 'x') + "yz";
  ini.writeString("fon1", "ab9", longValue);
  EXPECT_EQ(ini.readString("fon1", "ab9", ""), longValue.substr(0, 2047));
  ini.writeString("fon1", "ab9", "");
  // The default stands in for a key that is absent, not for one whose stored value is empty.
  EXPECT_EQ(ini.readString("fon1", "ab9", "default"), "") << "an empty value is a value";
}

TEST_F(IniFileTest, KeyNamesCompareCaseBlind) {
  struct Case {
    std::string written;
    std::string asked;
    bool same;
  };
  // In CP1251 the letters А to Я lie 0x20 below their small forms, but Ё (0xA8) lies only 0x10
  // below ё (0xB8), and Ґ (0xA5) 0x0F below ґ (0xB4). Folding by one fixed distance would
  // therefore pass the common letters and fail on these two.
  const Case cases[] = {
      {"end", "END", true},
      {"Prok", "pROK", true},
      {cp("Закладка Ёж"), cp("зАКЛАДКА ёЖ"), true},
      {cp("Ґанок"), cp("ґанок"), true},
      {cp("е"), "e", false}, // Cyrillic е is not Latin e
      {"end", "end ", false},
  };
  // The rule given to the constructor governs section names only, so every key case must come out
  // the same under both rules.
  for (const SectionNames rule : {SectionNames::CaseBlind, SectionNames::AsFileNames}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(utf8FromCp1251(c.written + " / " + c.asked));
      const std::string path = file("keys.ini");
      std::filesystem::remove(path);
      IniFile ini(path, rule);
      ini.writeInteger("s", c.written, 1);
      EXPECT_EQ(ini.valueExists("s", c.asked), c.same);
      EXPECT_EQ(ini.readInteger("s", c.asked, 0), c.same ? 1 : 0);
      // The second write shows whether the lookup for writing agrees with the one for reading.
      // Where the names match it replaces the 1, leaving one key that reads 2; otherwise it adds a
      // second key and the first still reads 1.
      ini.writeInteger("s", c.asked, 2);
      EXPECT_EQ(ini.keyNames("s").size(), c.same ? 1u : 2u);
      EXPECT_EQ(ini.readInteger("s", c.written, 0), c.same ? 2 : 1);
    }
  }
}

TEST_F(IniFileTest, SectionNamesCompareByTheFilesRule) {
  struct Case {
    SectionNames rule;
    std::string written;
    std::string asked;
    bool same;
  };
  // CaseBlind folds Latin and Cyrillic letters alike. AsFileNames compares the bytes, because two
  // files whose names differ only in case are different documents there.
  const Case cases[] = {
      {SectionNames::CaseBlind, "fon1", "FON1", true},
      {SectionNames::CaseBlind, cp("/дом/Заметки.txt"), cp("/ДОМ/заметки.TXT"), true},
      {SectionNames::AsFileNames, "/a/Notes.txt", "/a/notes.txt", false},
      {SectionNames::AsFileNames, cp("/дом/Заметки.txt"), cp("/дом/заметки.txt"), false},
      {SectionNames::AsFileNames, "/a/notes.txt", "/a/notes.txt", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8FromCp1251(c.written + " / " + c.asked));
    const std::string path = file("sections.ini");
    std::filesystem::remove(path);
    IniFile ini(path, c.rule);
    ini.writeInteger(c.written, "end", 1);
    EXPECT_EQ(ini.sectionExists(c.asked), c.same);
    EXPECT_EQ(ini.readInteger(c.asked, "end", 0), c.same ? 1 : 0);
    // With equal names this overwrites the value written first; with different names it must open
    // a second section and leave the first at 1.
    ini.writeInteger(c.asked, "end", 2);
    EXPECT_EQ(ini.sectionNames().size(), c.same ? 1u : 2u);
    EXPECT_EQ(ini.readInteger(c.written, "end", 0), c.same ? 2 : 1);
  }
}

TEST_F(IniFileTest, NewKeysAppendAndExistingOnesChangeInPlace) {
  const std::string path = file("order.ini");
  writeBytes(path, "; settings\n[a]\nx=1\ny = 2\n\n; end of a\n[b]\nz=3\n");
  IniFile ini(path, SectionNames::CaseBlind);
  ini.writeInteger("a", "w", 4);   // after the last key of a, before its blank line and comment
  // Only what follows the equals sign is replaced, so "y = 2" turns into "y =5" and the blank
  // before the sign stays.
  ini.writeInteger("A", "Y", 5);   // in place, spelling of the key kept
  ini.writeInteger("c", "v", 6);   // new section at the end
  // Section b is no longer the last one by now, so its new key has to go in before the [c] header
  // rather than at the end of the file.
  ini.writeInteger("b", "u", 7);
  // Lines kept or changed keep their own line ends; new lines end in CR LF.
  EXPECT_EQ(readBytes(path), "; settings\n[a]\nx=1\ny =5\nw=4\r\n\n; end of a\n"
                             "[b]\nz=3\nu=7\r\n[c]\r\nv=6\r\n");
  EXPECT_EQ(ini.keyNames("a"), (std::vector<std::string>{"x", "y", "w"}));
  EXPECT_EQ(ini.sectionNames(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(ini.readInteger("a", "y", 0), 5);
}

TEST_F(IniFileTest, SectionWithoutKeysCountsAsAbsent) {
  const std::string path = file("empty.ini");
  writeBytes(path, "[bare]\r\n; only a comment\r\n\r\n[full]\r\nend=3\r\n");
  IniFile ini(path, SectionNames::AsFileNames);
  EXPECT_FALSE(ini.sectionExists("bare"));
  EXPECT_TRUE(ini.sectionExists("full"));
  // AsFileNames does not extend to keys: END finds the stored end.
  EXPECT_TRUE(ini.deleteKey("full", "END"));
  EXPECT_FALSE(ini.sectionExists("full")) << "the last key gone, the section counts as absent";
  EXPECT_EQ(ini.sectionNames(), (std::vector<std::string>{"bare", "full"})) << "but its header stays listed";
  EXPECT_EQ(readBytes(path), "[bare]\r\n; only a comment\r\n\r\n[full]\r\n");
  EXPECT_TRUE(ini.deleteKey("full", "end")) << "deleting an absent key is no failure";

  ini.eraseSection("bare");
  // A section reaches from its header to the next header, and everything between belongs to it.
  EXPECT_EQ(readBytes(path), "[full]\r\n") << "the erase takes the section's comments and blanks with it";
}

TEST_F(IniFileTest, FirstOfDuplicatedSectionsAndKeysCounts) {
  const std::string path = file("duplicates.ini");
  // The first k stands before any header and belongs to no section. [S] repeats [s] under the
  // case-blind rule, and K repeats k.
  writeBytes(path, "k=0\n[s]\nk=1\nK=2\n[other]\nk=9\n[S]\nk=3\nj=4\n");
  IniFile ini(path, SectionNames::CaseBlind);
  EXPECT_EQ(ini.readInteger("s", "k", 0), 1);
  // Key j exists only under the second header of the name, which lookups do not reach.
  EXPECT_FALSE(ini.valueExists("s", "j"));
  EXPECT_EQ(ini.keyNames("s"), std::vector<std::string>{"k"});
  EXPECT_EQ(ini.sectionNames(), (std::vector<std::string>{"s", "other"}));
  ini.writeInteger("s", "k", 5);
  EXPECT_EQ(readBytes(path), "k=0\n[s]\nk=5\nK=2\n[other]\nk=9\n[S]\nk=3\nj=4\n");
  // Were only the first section erased, the later [S] would take its place and the section would
  // seem to return with k=3.
  ini.eraseSection("s");
  EXPECT_EQ(readBytes(path), "k=0\n[other]\nk=9\n") << "every section of the name is erased";
}

TEST_F(IniFileTest, ListingsAreCutAt16384Bytes) {
  // 128 names of 127 bytes fill 16384 bytes exactly, each with its terminating byte.
  const auto nameOf = [](int i) {
    std::string name = std::to_string(i);
    return name + std::string(127 - name.size(), 'n');
  };
  std::string keys = "[s]\r\n";
  std::string sections;
  // Two names more than fit: numbers 128 and 129 must be missing from the listing, which ends with
  // a whole name.
  for (int i = 0; i < 130; ++i) {
    keys += nameOf(i) + "=1\r\n";
    sections += "[" + nameOf(i) + "]\r\n";
  }
  const std::string keysPath = file("keys.ini");
  const std::string sectionsPath = file("sections.ini");
  writeBytes(keysPath, keys);
  writeBytes(sectionsPath, sections);

  const auto listedKeys = IniFile(keysPath, SectionNames::CaseBlind).keyNames("s");
  const auto listedSections = IniFile(sectionsPath, SectionNames::CaseBlind).sectionNames();
  for (const auto* listed : {&listedKeys, &listedSections}) {
    // Stops the test before front and back are called on a list that might be empty.
    ASSERT_EQ(listed->size(), 128u);
    EXPECT_EQ(listed->front(), nameOf(0));
    EXPECT_EQ(listed->back(), nameOf(127));
  }
}

TEST_F(IniFileTest, ReadsLfAndCrLfAndWritesCrLfForNewLines) {
  const std::string path = file("ends.ini");
  // The last line has no line end, and the prok line has blanks around both its key and its value,
  // which reading drops.
  writeBytes(path, "[fon1]\nab1=12\r\nab3=Arial\n  prok = 7  \nred=1");
  IniFile ini(path, SectionNames::CaseBlind);
  EXPECT_EQ(ini.readInteger("fon1", "ab1", 0), 12);
  EXPECT_EQ(ini.readString("fon1", "ab3", ""), "Arial");
  EXPECT_EQ(ini.readInteger("fon1", "prok", 0), 7);
  EXPECT_EQ(ini.readString("fon1", "prok", ""), "7");
  EXPECT_EQ(ini.readInteger("fon1", "red", 0), 1);
  // The unfinished last line must first get a line end, or the two would run together as
  // "red=1sak1=1".
  ini.writeInteger("fon1", "sak1", 1);
  EXPECT_EQ(readBytes(path), "[fon1]\nab1=12\r\nab3=Arial\n  prok = 7  \nred=1\r\nsak1=1\r\n");
}

// Files edited by hand: a byte-order mark, other line ends, binary bytes and a broken
// header are read as well as they can be, and a write to one section leaves every
// byte of the others as it was.
TEST_F(IniFileTest, HandEditedFilesKeepEveryOtherSectionsBytes) {
  // The section that the test writes to and erases around; the bytes of `kept` must
  // come through every write unchanged.
  struct Case {
    const char* name;
    std::string before; // holds kept
    std::string kept;
    std::string keptValue; // what key "k" of section "kept" reads as
  };
  // The length of 13 is given because the third byte is zero and would end a plain literal.
  const std::string binary = std::string("\x01\x02\x00\xFF\x7F junk \x9C\x98", 13);
  // In the broken-header case the second k=9 belongs to no section, so the value read stays 5, yet
  // its bytes count among those to be kept. The byte-order mark is not part of the kept text and
  // is compared separately further down.
  const Case cases[] = {
      {"byte-order mark", "\xEF\xBB\xBF[kept]\r\nk=1\r\n[w]\r\nx=0\r\n", "[kept]\r\nk=1\r\n", "1"},
      {"CR only", "[w]\rx=0\r[kept]\rk=2\r; note\r", "[kept]\rk=2\r; note\r", "2"},
      {"CR CR LF", "[kept]\r\r\nk=3\r\r\n[w]\r\r\nx=0\r\r\n", "[kept]\r\r\nk=3\r\r\n", "3"},
      {"a line of binary bytes", "[kept]\r\n" + binary + "\r\nk=4\r\n[w]\r\nx=0\r\n",
       "[kept]\r\n" + binary + "\r\nk=4\r\n", "4"},
      {"a broken header", "[kept]\r\nk=5\r\n[broken\r\nk=9\r\n[w]\r\nx=0\r\n", "[kept]\r\nk=5\r\n[broken\r\nk=9\r\n",
       "5"},
      {"no line end at the end", "[w]\nx=0\n[kept]\nk=6", "[kept]\nk=6", "6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Guards the table itself: if the kept text were not in the file to begin with, the searches
    // after the writes would prove nothing.
    ASSERT_NE(c.before.find(c.kept), std::string::npos);
    const std::string path = file("hand.ini");
    writeBytes(path, c.before);
    IniFile ini(path, SectionNames::CaseBlind);
    EXPECT_EQ(ini.readString("kept", "k", "?"), c.keptValue);
    EXPECT_EQ(ini.readInteger("w", "x", -1), 0);
    const bool keptFirst = c.before.find("[kept]") < c.before.find("[w]");
    EXPECT_EQ(ini.sectionNames(), keptFirst ? (std::vector<std::string>{"kept", "w"})
                                            : (std::vector<std::string>{"w", "kept"}));

    ini.writeInteger("w", "x", 7);       // a key changed in place
    ini.writeInteger("w", "y", 8);       // a key added
    ini.writeInteger("new", "z", 9);     // a section added at the end
    // The added section goes again, and so does the added key after it, so that by the end only
    // the value of x should differ from the starting file.
    ini.eraseSection("new");
    EXPECT_TRUE(ini.deleteKey("w", "y"));
    // This write does touch the kept section, but with the value it already has, so the line must
    // come out with the same bytes.
    ini.writeInteger("kept", "k", std::stoi(c.keptValue)); // the same value written back

    const std::string after = readBytes(path);
    EXPECT_NE(after.find(c.kept), std::string::npos) << after;
    EXPECT_EQ(after.starts_with("\xEF\xBB\xBF"), c.before.starts_with("\xEF\xBB\xBF")) << after;
    EXPECT_EQ(ini.readInteger("w", "x", -1), 7);
    EXPECT_EQ(ini.readString("kept", "k", "?"), c.keptValue);
    // Every opening bracket is counted, that of the broken header included, so the numbers match
    // only if no header was doubled or dropped.
    EXPECT_EQ(std::count(after.begin(), after.end(), '['), std::count(c.before.begin(), c.before.end(), '['))
        << "no second copy of a section, none lost: " << after;
    // Erasing the written section leaves the kept one byte for byte.
    ini.eraseSection("w");
    const std::string erased = readBytes(path);
    EXPECT_NE(erased.find(c.kept), std::string::npos) << erased;
    // Key x exists only in section w, so any trace of it would be a remnant of the erased section.
    EXPECT_EQ(erased.find("x="), std::string::npos) << erased;
  }
}

TEST_F(IniFileTest, BrokenHeaderEndsTheSectionBeforeItAndOpensNone) {
  const std::string path = file("broken.ini");
  writeBytes(path, "[a]\r\nx=1\r\n[b\r\ny=2\r\n[c]\r\nz=3\r\n");
  IniFile ini(path, SectionNames::CaseBlind);
  EXPECT_EQ(ini.keyNames("a"), std::vector<std::string>{"x"}) << "y is not a's";
  EXPECT_FALSE(ini.valueExists("b", "y"));
  EXPECT_EQ(ini.sectionNames(), (std::vector<std::string>{"a", "c"}));
  // The new key has to land ahead of the broken header, because section a ends there.
  ini.writeInteger("a", "w", 4);
  // No section b exists as far as the lookup can tell, so a proper [b] is opened at the end and
  // the broken lines stay where they are.
  ini.writeInteger("b", "y", 5);
  EXPECT_EQ(readBytes(path), "[a]\r\nx=1\r\nw=4\r\n[b\r\ny=2\r\n[c]\r\nz=3\r\n[b]\r\ny=5\r\n");
}

// Lone CR line ends used to make the whole file one header line, so that an erase
// emptied it.
TEST_F(IniFileTest, CrOnlyFileErasesOneSectionOnly) {
  const std::string path = file("cr.ini");
  writeBytes(path, "[/a.txt]\rend=1\r[/b.txt]\rend=2\r");
  IniFile ini(path, SectionNames::AsFileNames);
  EXPECT_EQ(ini.sectionNames(), (std::vector<std::string>{"/a.txt", "/b.txt"}));
  ini.eraseSection("/a.txt");
  EXPECT_EQ(readBytes(path), "[/b.txt]\rend=2\r");
}

TEST_F(IniFileTest, EraseSectionsErasesAllNamedInOneRewrite) {
  const std::string path = file("store.ini");
  writeBytes(path, "; store\r\n[/a]\r\nend=1\r\n[/B]\r\nend=2\r\n[/c]\r\nend=3\r\n[/a]\r\nx=4\r\n[/d]\r\nend=5\r\n");
  IniFile store(path, SectionNames::AsFileNames);
  struct stat before {};
  ASSERT_EQ(::stat(nativeFileName(path).c_str(), &before), 0);
  // /a occurs twice in the file and must go both times, /b must not match [/B] under this rule,
  // and a name that is not found is simply passed over.
  const std::string_view gone[] = {"/a", "/b", "/d", "/missing"};
  store.eraseSections(gone);
  EXPECT_EQ(readBytes(path), "; store\r\n[/B]\r\nend=2\r\n[/c]\r\nend=3\r\n")
      << "every section of each name, compared byte for byte";

  const std::string settings = file("settings.ini");
  writeBytes(settings, "[One]\r\na=1\r\n[two]\r\nb=2\r\n[" + cp("Три") + "]\r\nc=3\r\n");
  IniFile caseBlind(settings, SectionNames::CaseBlind);
  // The array below holds views, so the converted name needs a string of its own that outlives
  // them.
  const std::string three = cp("три");
  const std::string_view names[] = {"one", three};
  caseBlind.eraseSections(names);
  EXPECT_EQ(readBytes(settings), "[two]\r\nb=2\r\n");

  // Nothing to erase writes nothing.
  ASSERT_EQ(::chmod(nativeFileName(settings).c_str(), 0444), 0);
  // The file is read-only now, so for an ordinary user an attempt to rewrite it would throw.
  const std::string_view none[] = {"absent"};
  EXPECT_NO_THROW(caseBlind.eraseSections(none));
  EXPECT_NO_THROW(caseBlind.eraseSections({}));
}

// Two processes that change the same file at once, as two program windows started in
// one folder do: each keeps writing keys of its own document's section. Every key of
// both must be in the file at the end, and every value as written last.
TEST_F(IniFileTest, TwoProcessesWritingAtOnceLoseNoKey) {
  constexpr int kKeys = 60;
  const std::string path = file("Bookmarks.ini");
  const std::string sections[] = {"/home/a/first.txt", "/home/a/second.txt"};
  std::vector<pid_t> writers;
  for (const std::string& section : sections) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child reports through its exit status, since a test failure recorded in its own memory
    // would never reach the parent.
    if (pid == 0) {
      int failures = 0;
      // Each process makes its own object, so the file is all that the two writers share. An
      // addition survives only if reading the old content and putting the new in place is not
      // interleaved with the other writer's change.
      IniFile store(path, SectionNames::AsFileNames);
      for (int key = 0; key < kKeys; ++key) {
        try {
          store.writeInteger(section, "mark" + std::to_string(key), key);
        } catch (const ScrivletError&) {
          ++failures;
        }
      }
      ::_exit(failures == 0 ? 0 : 1);
    }
    writers.push_back(pid);
  }
  // Both writers must have ended before the file is read for the count.
  for (const pid_t pid : writers) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed, status " << status;
  }
  const IniFile store(path, SectionNames::AsFileNames);
  int lost = 0;
  for (const std::string& section : sections) {
    for (int key = 0; key < kKeys; ++key) {
      // The default of -1 equals no written number, as those run from 0 to 59. A missing key and a
      // wrong value both count as lost.
      lost += store.readInteger(section, "mark" + std::to_string(key), -1) == key ? 0 : 1;
    }
  }
  EXPECT_EQ(lost, 0) << "keys lost of " << 2 * kKeys;
}

// A write that cannot be carried out names the file and leaves the old file as it was.
class IniFileWriteFailureTest : public IniFileTest {
protected:
  // Serves both as the starting content and as what must still be there after refused changes.
  static constexpr const char* kOld = "[/a/notes.txt]\r\nend=3\r\n; kept\r\n";

  // A file with a bookmark in a folder with a Cyrillic name, so that the message
  // shows the path converted to UTF-8.
  std::string makeStore(std::string_view folderName) {
    // Remembered so that TearDown can restore the folder's permissions.
    m_storeFolder = file(folderName);
    std::filesystem::create_directory(nativeFileName(m_storeFolder));
    const std::string path = m_storeFolder + "/" + cp("Закладки.ini");
    writeBytes(path, kOld);
    return path;
  }

  static void expectWritesRefused(const std::string& path) {
    IniFile ini(path, SectionNames::AsFileNames);
    const std::string message = "Unable to write to " + utf8FromCp1251(path);
    // The message must match exactly, with the path in UTF-8. ADD_FAILURE records and goes on
    // without throwing, so the handler does not swallow it, and an exception of another type
    // escapes and fails the test.
    const auto expectRefused = [&](const auto& write) {
      try {
        write();
        ADD_FAILURE() << "no error";
      } catch (const ScrivletError& error) {
        EXPECT_EQ(std::string(error.what()), message);
      }
    };
    // One write changes an existing key and the other would add a section, so both ways of
    // altering the file are tried.
    expectRefused([&] { ini.writeInteger("/a/notes.txt", "end", 5); });
    expectRefused([&] { ini.writeString("/b.txt", "end", "1"); });
  }

  static void expectAllChangesRefused(const std::string& path) {
    expectWritesRefused(path);
    IniFile ini(path, SectionNames::AsFileNames);
    try {
      ini.eraseSection("/a/notes.txt");
      ADD_FAILURE() << "no error";
    } catch (const ScrivletError& error) {
      EXPECT_EQ(std::string(error.what()), "Unable to write to " + utf8FromCp1251(path));
    }
    // Unlike the other changes, deleteKey answers a refusal with false instead of an exception.
    EXPECT_FALSE(ini.deleteKey("/a/notes.txt", "end"));
    EXPECT_EQ(readBytes(path), kOld);
    EXPECT_EQ(ini.readInteger("/a/notes.txt", "end", 0), 3);
  }

  static bool runsAsRoot() { return ::geteuid() == 0; }

  // The folder has to be writable again before the base class removes the tree, because the base
  // restores rights on the top folder only.
  void TearDown() override {
    if (!m_storeFolder.empty()) {
      ::chmod(nativeFileName(m_storeFolder).c_str(), 0755);
    }
    IniFileTest::TearDown();
  }

  std::string m_storeFolder;
};

TEST_F(IniFileWriteFailureTest, ReadOnlyFile) {
  if (runsAsRoot()) {
    GTEST_SKIP() << "running as root: permission bits cannot stop root from writing";
  }
  // The folder stays writable, where replacing a file by renaming another over it needs no
  // permission on the file itself. The refusal must therefore come from the file's own read-only
  // bits.
  const std::string path = makeStore("Папка");
  ::chmod(nativeFileName(path).c_str(), 0444);
  expectAllChangesRefused(path);
}

// A writable file in a folder that takes no new files is rewritten in place; made
// read-only as well, it refuses every change. Acts as an ordinary user, since the
// permission bits do not stop root.
TEST_F(IniFileWriteFailureTest, ReadOnlyFolder) {
  const std::string path = makeStore("Папка");
  testing::UnprivilegedScope unprivileged(m_folder);
  ASSERT_NE(::geteuid(), 0U) << "this case must run as an ordinary user";
  // The bits change only after the store exists, since nothing can be created in the folder
  // afterwards.
  ASSERT_EQ(::chmod(nativeFileName(m_storeFolder).c_str(), 0555), 0);
  IniFile ini(path, SectionNames::AsFileNames);
  ini.writeInteger("/a/notes.txt", "end", 5);
  ini.writeInteger("/b.txt", "end", 1);
  EXPECT_EQ(readBytes(path), "[/a/notes.txt]\r\nend=5\r\n; kept\r\n[/b.txt]\r\nend=1\r\n");
  ini.eraseSection("/b.txt");
  EXPECT_EQ(readBytes(path), "[/a/notes.txt]\r\nend=5\r\n; kept\r\n");

  ASSERT_EQ(::chmod(nativeFileName(path).c_str(), 0444), 0);
  const std::string before = readBytes(path);
  // The wider check would not fit here: it expects the original content and an end of 3, but the
  // writes above have already made it 5.
  expectWritesRefused(path);
  EXPECT_EQ(readBytes(path), before);
  // The single entry counted is the store itself.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(nativeFileName(m_storeFolder)),
                          std::filesystem::directory_iterator()),
            1)
      << "no temporary file is left behind";
}

// A folder that is really a file stops even root.
TEST_F(IniFileWriteFailureTest, FolderIsAFile) {
  // The path returned is that of a regular file, and the next line uses it as if it were a folder.
  // Opening anything beneath it fails whatever the user's rights.
  const std::string store = makeStore("Папка");
  expectWritesRefused(store + "/Bookmarks.ini");
  EXPECT_EQ(readBytes(store), kOld);
}

} // namespace
} // namespace scrivlet
