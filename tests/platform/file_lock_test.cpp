// Writers that take turns with another process: a HeldLock holds the lock of the
// folder (as another program window changing an INI file there would) or of a file
// rewritten in place (as another scrivlet-crypt run would).

#include "platform/file_lock.h"

#include "platform/error.h"
#include "platform/file_io.h"
#include "platform/file_names.h"
#include "platform/ini_file.h"
#include "support/held_lock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

namespace scrivlet {
namespace {

namespace fs = std::filesystem;
using testing::HeldLock;

// Long enough that a writer surely finds the lock taken, short beside any patience.
constexpr int kBriefHoldMilliseconds = 300;
// Longer than any patience of these tests: the holder is ended by the test.
constexpr int kLongHoldMilliseconds = 60000;
// The patience of a writer that is meant to give up, so the test need not wait 5 s.
constexpr std::chrono::milliseconds kShortPatience{200};

class FileLockTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "file_lock_test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_folder = pattern;
  }
  void TearDown() override { fs::remove_all(m_folder); }

  std::string file(const std::string& name) const { return m_folder + "/" + name; }

  static void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  static std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  // The names in the folder: a lock must never leave a file of its own.
  std::set<std::string> folderContents() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_folder)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  // A wait that counts its pauses and sleeps through them.
  LockWait countingWait(std::chrono::milliseconds patience = kLockPatience) {
    return LockWait(
        [this](std::chrono::milliseconds slice) {
          ++m_pauses;
          std::this_thread::sleep_for(slice);
        },
        patience);
  }

  std::string m_folder;
  int m_pauses = 0;
};

// Every kind of change to an INI file, each made while another process holds the
// folder's lock.
struct IniChange {
  const char* name;
  std::function<void(IniFile&)> change;
  const char* expected; // the file afterwards
};

const IniChange kIniChanges[] = {
    {"writeString", [](IniFile& ini) { ini.writeString("/a.txt", "end", "7"); },
     "[/a.txt]\r\nend=7\r\n[/b.txt]\r\nend=2\r\n"},
    {"deleteKey", [](IniFile& ini) { EXPECT_TRUE(ini.deleteKey("/a.txt", "end")); }, "[/a.txt]\r\n[/b.txt]\r\nend=2\r\n"},
    {"eraseSection", [](IniFile& ini) { ini.eraseSection("/b.txt"); }, "[/a.txt]\r\nend=1\r\n"},
};
constexpr const char* kStore = "[/a.txt]\r\nend=1\r\n[/b.txt]\r\nend=2\r\n";

TEST_F(FileLockTest, IniChangesWaitForAnotherProcessThenGoAhead) {
  const std::string path = file("Bookmarks.ini");
  for (const IniChange& c : kIniChanges) {
    SCOPED_TRACE(c.name);
    writeBytes(path, kStore);
    const std::set<std::string> before = folderContents();
    m_pauses = 0;
    IniFile ini(path, SectionNames::AsFileNames, countingWait());
    {
      const HeldLock otherWindow(m_folder, kBriefHoldMilliseconds);
      c.change(ini);
    }
    EXPECT_GT(m_pauses, 0) << "the change did not wait for the other process";
    EXPECT_EQ(readBytes(path), c.expected);
    EXPECT_EQ(folderContents(), before);
  }
}

TEST_F(FileLockTest, IniChangesGiveUpOnALockHeldPastThePatience) {
  const std::string path = file("Bookmarks.ini");
  writeBytes(path, kStore);
  const HeldLock otherWindow(m_folder, kLongHoldMilliseconds);
  IniFile ini(path, SectionNames::AsFileNames, countingWait(kShortPatience));
  // Reads never wait: a file replaced by a rename is always whole.
  EXPECT_EQ(ini.readInteger("/a.txt", "end", 0), 1);
  EXPECT_EQ(m_pauses, 0);
  const std::string message =
      "Unable to write to " + path + ". Another program has been writing to it for more than 5 seconds; try again later";
  for (const IniChange& c : kIniChanges) {
    SCOPED_TRACE(c.name);
    try {
      c.change(ini);
      ADD_FAILURE() << "no error";
    } catch (const ScrivletError& error) {
      EXPECT_EQ(std::string(error.what()), message);
    }
    EXPECT_EQ(readBytes(path), kStore);
  }
  EXPECT_GT(m_pauses, 0);
}

// A file with a second hard link is rewritten in place; there the file's own lock
// makes writers take turns.
TEST_F(FileLockTest, RewriteInPlaceWaitsForTheFilesLockOrGivesUp) {
  const std::string path = file("out.zek5");
  writeBytes(path, "old content");
  fs::create_hard_link(path, file("other-name.zek5"));
  {
    const HeldLock otherRun(path, kBriefHoldMilliseconds);
    writeWholeFile(path, "new content", AtomicFileWriter::NewFileMode::Shared, countingWait());
  }
  EXPECT_GT(m_pauses, 0) << "the rewrite did not wait for the other process";
  EXPECT_EQ(readBytes(file("other-name.zek5")), "new content");

  const HeldLock otherRun(path, kLongHoldMilliseconds);
  try {
    writeWholeFile(path, "newer content", AtomicFileWriter::NewFileMode::Shared, countingWait(kShortPatience));
    ADD_FAILURE() << "no error";
  } catch (const LockTimeout& error) {
    EXPECT_EQ(std::string(error.what()), "Cannot write file \"" + path +
                                             "\". Another program has been writing to it for more than 5 "
                                             "seconds; try again later");
  }
  EXPECT_EQ(readBytes(path), "new content");
  EXPECT_EQ(folderContents(), (std::set<std::string>{"out.zek5", "other-name.zek5"}));
}

// A file replaced by a rename needs no lock: its writer never waits for one.
TEST_F(FileLockTest, RenamedWritesDoNotWaitForTheFilesLock) {
  const std::string path = file("notes.txt");
  writeBytes(path, "old content");
  const HeldLock reader(path, kLongHoldMilliseconds);
  writeWholeFile(path, "new content", AtomicFileWriter::NewFileMode::Shared, countingWait(kShortPatience));
  EXPECT_EQ(m_pauses, 0);
  EXPECT_EQ(readBytes(path), "new content");
}

} // namespace
} // namespace scrivlet
