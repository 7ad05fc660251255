/*
 * Tests the settings store against the INI file it writes. A typed write is checked twice: the
 * fixture's stored() reads the raw text in the "fon1" section, and the store's own getter has to
 * give the same value back. The store works on the path held in the shared ProgramState, so a test
 * can point it at another file, or at a folder to force a write error.
 */
#include "stores/settings_store.h"

#include "platform/code_page.h"
#include "platform/error.h"
#include "platform/ini_file.h"
#include "support/temp_work_dir.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace scrivlet::testing {
namespace {

using namespace Qt::StringLiterals;

class SettingsStoreTest : public ::testing::Test {
protected:
  SettingsStoreTest() { state.settingsPath = workDir.file("Scrivlet.ini"); }

  std::string stored(const char* key) const {
    return IniFile(workDir.file("Scrivlet.ini"), SectionNames::CaseBlind).readString("fon1", key, "<none>");
  }

  TempWorkDir workDir;
  ProgramState state;
  // Built from state, so state has to be declared first: members are initialised in the order of
  // their declaration.
  SettingsStore settings{state};
};

// Each typed write lands under the key every settings file already written uses,
// and the matching read gives it back.
TEST_F(SettingsStoreTest, EachValueGoesToItsStoredKeyAndComesBack) {
  struct Case {
    const char* key;
    std::function<void(SettingsStore&)> write;
    const char* written;
    std::function<std::string(const SettingsStore&)> read;
  };
  auto number = [](int value) { return std::to_string(value); };
  auto isText = [](const std::string& key) { return key == "ab3" || key == "ab9"; };
  const Case cases[] = {
      {"ab1", [](SettingsStore& s) { s.writeFontSize(14); }, "14",
       [&](const SettingsStore& s) { return number(s.fontSize(-1)); }},
      {"ab2", [](SettingsStore& s) { s.writeFontColour(255); }, "255",
       [&](const SettingsStore& s) { return number(s.fontColour(-1)); }},
      {"ab3", [](SettingsStore& s) { s.writeFontName("Courier"); }, "Courier",
       [](const SettingsStore& s) { return s.fontName("?"); }},
      {"ab4", [](SettingsStore& s) { s.writeFontStyleCode(5); }, "5",
       [&](const SettingsStore& s) { return number(s.fontStyleCode(-1)); }},
      {"ab5", [](SettingsStore& s) { s.writeBackgroundColour(65280); }, "65280",
       [&](const SettingsStore& s) { return number(s.backgroundColour(-1)); }},
      {"ab7", [](SettingsStore& s) { s.writeWindowWidth(800); }, "800",
       [&](const SettingsStore& s) { return number(s.windowWidth(-1)); }},
      {"ab8", [](SettingsStore& s) { s.writeWindowHeight(600); }, "600",
       [&](const SettingsStore& s) { return number(s.windowHeight(-1)); }},
      {"ab9", [](SettingsStore& s) { s.writeLastFile("/a/b.txt"); }, "/a/b.txt",
       [](const SettingsStore& s) { return s.lastFile("?"); }},
      {"ab10", [](SettingsStore& s) { s.writeMaximized(1); }, "1",
       [&](const SettingsStore& s) { return number(s.maximized(-1)); }},
      {"red", [](SettingsStore& s) { s.writeReadOnly(true); }, "1",
       [&](const SettingsStore& s) { return number(s.readOnly(-1)); }},
      {"prok", [](SettingsStore& s) { s.writeScrollInterval(40); }, "40",
       [&](const SettingsStore& s) { return number(s.scrollInterval(-1)); }},
      {"sak1", [](SettingsStore& s) { s.writeStartCounter(7); }, "7",
       [&](const SettingsStore& s) { return number(s.startCounter(-1)); }},
      {"night", [](SettingsStore& s) { s.writeNightMode(true); }, "1",
       [&](const SettingsStore& s) { return number(s.nightMode(-1)); }},
  };
  EXPECT_FALSE(settings.exists());
  for (const Case& c : cases) {
    // No earlier case writes this key, so the fallback must come back. For ab1 the read gives
    // "-1"; then 14 is written, the file holds "14" and the read gives "14".
    EXPECT_EQ(c.read(settings), isText(c.key) ? "?" : "-1")
        << c.key << ": a missing key gives the fallback";
    c.write(settings);
    EXPECT_EQ(stored(c.key), c.written) << c.key;
    EXPECT_EQ(c.read(settings), c.written) << c.key;
  }
  EXPECT_TRUE(settings.exists());
  // False is stored as "0" and does not remove the key, so it stays distinct from a setting never
  // written.
  settings.writeReadOnly(false);
  EXPECT_EQ(stored("red"), "0");
  settings.writeNightMode(false);
  EXPECT_EQ(stored("night"), "0");
}

// The path is taken at each call, so a store made before the paths are fixed
// follows them; a file that cannot be written is an error with the usual message.
TEST_F(SettingsStoreTest, FollowsThePathAndReportsAFileThatCannotBeWritten) {
  state.settingsPath = workDir.file("Other.ini");
  settings.writeScrollInterval(5);
  EXPECT_EQ(IniFile(workDir.file("Other.ini"), SectionNames::CaseBlind).readInteger("fon1", "prok", -1), 5);
  EXPECT_EQ(stored("prok"), "<none>");

  // A folder in the file's place makes the write fail whatever the user's permissions are, even
  // for root.
  ASSERT_TRUE(QDir(QString::fromStdString(workDir.path())).mkdir(u"Blocked.ini"_s));
  state.settingsPath = workDir.file("Blocked.ini");
  try {
    settings.writeFontSize(12);
    ADD_FAILURE() << "a write to a folder must fail";
  } catch (const ScrivletError& error) {
    EXPECT_EQ(std::string(error.what()), "Unable to write to " + utf8FromCp1251(state.settingsPath));
  }
  // The failed 12 is not kept anywhere: a read from the blocked path gives the caller's fallback
  // of 9, without an error.
  EXPECT_EQ(settings.fontSize(9), 9);
}

} // namespace
} // namespace scrivlet::testing
