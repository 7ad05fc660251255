// Reading only regular files, and the writer's own promises that the window tests
// do not reach: never replacing a name that appeared, keeping the owner, writing
// through dangling and looping links.

#include "platform/file_io.h"

#include "documents/special_files.h"
#include "documents/unprivileged.h"
#include "platform/error.h"
#include "platform/file_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace scrivlet {
namespace {

namespace fs = std::filesystem;
using scrivlet::testing::makeSocket;

class FileIoTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "file_io_test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_folder = pattern;
    // A read that waits for ever fails the test instead of hanging it.
    ::alarm(60);
  }
  void TearDown() override {
    ::alarm(0);
    std::error_code ignored;
    fs::remove_all(m_folder, ignored);
  }

  std::string path(const std::string& name) const { return m_folder + "/" + name; }

  static void write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
  }
  static std::string read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_folder)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string m_folder;
};

std::string messageOf(const std::function<void()>& act) {
  try {
    act();
  } catch (const ScrivletError& error) {
    return error.what();
  }
  return "<no error>";
}

TEST_F(FileIoTest, ReadsOnlyRegularFilesAndNeverWaitsOnAFifo) {
  write(path("doc.txt"), "text");
  ASSERT_EQ(::mkfifo(path("pipe.txt").c_str(), 0644), 0);
  makeSocket(path("socket.txt"));
  fs::create_directory(path("folder.txt"));
  fs::create_symlink("/dev/zero", path("zero.txt"));
  fs::create_symlink(path("doc.txt"), path("link.txt"));

  EXPECT_EQ(readWholeFile(path("doc.txt"), 100), "text");
  EXPECT_EQ(readWholeFile(path("link.txt"), 100), "text") << "a link to a regular file is read";
  struct Case {
    const char* name;
    std::string reason;
  };
  for (const Case& c : {Case{"pipe.txt", "Not a regular file: a named pipe (FIFO)"},
                        Case{"socket.txt", "Not a regular file: a socket"},
                        Case{"folder.txt", "Is a directory"}, Case{"zero.txt", "Not a regular file: a device"},
                        Case{"missing.txt", "No such file or directory"}}) {
    SCOPED_TRACE(c.name);
    const std::string expected = "Cannot open file \"" + path(c.name) + "\". " + c.reason;
    EXPECT_EQ(messageOf([&] { readWholeFile(path(c.name), 100); }), expected);
    EXPECT_EQ(messageOf([&] { ::close(openRegularFileForReading(path(c.name))); }), expected);
  }
}

TEST_F(FileIoTest, ReadStopsAtTheLimitWhateverTheSizeSays) {
  write(path("ten.txt"), "0123456789");
  EXPECT_EQ(readWholeFile(path("ten.txt"), 10), "0123456789");
  EXPECT_THROW(readWholeFile(path("ten.txt"), 9), FileTooLarge);
  // Files under /proc claim no size at all and still have content.
  ASSERT_EQ(fileSize("/proc/self/status"), std::optional<std::uint64_t>(0));
  EXPECT_NE(readWholeFile("/proc/self/status", 1 << 20).find("Name:"), std::string::npos);
  EXPECT_THROW(readWholeFile("/proc/self/status", 16), FileTooLarge);
}

TEST_F(FileIoTest, NeverReplacesANameThatExistsOrAppears) {
  const NativeFileName target{path("out.zek5")};
  write(target.bytes, "theirs");
  EXPECT_THROW(AtomicFileWriter(target, AtomicFileWriter::NewFileMode::Shared, Overwrite::Never), TargetExists);
  fs::create_symlink(path("nowhere"), path("dangling"));
  EXPECT_THROW(AtomicFileWriter(NativeFileName{path("dangling")}, AtomicFileWriter::NewFileMode::Shared,
                                Overwrite::Never),
               TargetExists)
      << "a dangling link is in the way too";
  fs::remove(target.bytes);

  {
    AtomicFileWriter writer(target, AtomicFileWriter::NewFileMode::Shared, Overwrite::Never);
    writer.write("mine");
    write(target.bytes, "appeared meanwhile");
    EXPECT_THROW(writer.commit(), TargetExists);
  }
  EXPECT_EQ(read(target.bytes), "appeared meanwhile");
  EXPECT_EQ(entries(), (std::vector<std::string>{"dangling", "out.zek5"})) << "no temporary file stays";

  fs::remove(target.bytes);
  AtomicFileWriter writer(target, AtomicFileWriter::NewFileMode::Shared, Overwrite::Never);
  writer.write("mine");
  writer.commit();
  EXPECT_EQ(read(target.bytes), "mine");
  EXPECT_EQ(fs::hard_link_count(target.bytes), 1U);
}

TEST_F(FileIoTest, WritesThroughDanglingLinksAndRefusesLoops) {
  fs::create_directory(path("elsewhere"));
  fs::create_symlink("elsewhere/new.txt", path("link.txt"));
  writeWholeFile(path("link.txt"), "created");
  EXPECT_TRUE(fs::is_symlink(path("link.txt")));
  EXPECT_EQ(read(path("elsewhere/new.txt")), "created");

  fs::create_symlink("loop-b", path("loop-a"));
  fs::create_symlink("loop-a", path("loop-b"));
  EXPECT_EQ(messageOf([&] { writeWholeFile(path("loop-a"), "x"); }),
            "Cannot create file \"" + path("loop-a") + "\". " + std::strerror(ELOOP));
  EXPECT_TRUE(fs::is_symlink(path("loop-a")));
}

// A file that belongs to another user, writable to us through its mode, keeps its
// owner: a new file could not be given to that user, so the file is rewritten in
// place. As root, the temporary file is simply given the owner.
TEST_F(FileIoTest, KeepsOwnerAndGroup) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root to give files to other users";
  }
  const std::string shared = path("shared.txt");
  write(shared, "old");
  ASSERT_EQ(::chown(shared.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 0640), 0);
  writeWholeFile(shared, "root wrote");
  struct stat status {};
  ASSERT_EQ(::stat(shared.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 65534U);
  EXPECT_EQ(status.st_gid, 65534U);
  EXPECT_EQ(status.st_mode & 07777, 0640U);
  EXPECT_EQ(read(shared), "root wrote");

  // Root's file, open to everyone, written by an ordinary user.
  const std::string rootsFile = path("roots.txt");
  write(rootsFile, "old");
  ASSERT_EQ(::chmod(rootsFile.c_str(), 0666), 0);
  ASSERT_EQ(::chown(m_folder.c_str(), 65534, 65534), 0);
  struct stat before {};
  ASSERT_EQ(::stat(rootsFile.c_str(), &before), 0);
  {
    ASSERT_EQ(::setresgid(65534, 65534, 0), 0);
    ASSERT_EQ(::setresuid(65534, 65534, 0), 0);
    ASSERT_EQ(::geteuid(), 65534U);
    EXPECT_EQ(messageOf([&] { writeWholeFile(rootsFile, "user wrote"); }), "<no error>");
    ASSERT_EQ(::setresuid(0, 0, 0), 0);
    ASSERT_EQ(::setresgid(0, 0, 0), 0);
  }
  ASSERT_EQ(::stat(rootsFile.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 0U);
  EXPECT_EQ(status.st_ino, before.st_ino) << "rewritten in place";
  EXPECT_EQ(read(rootsFile), "user wrote");
}

TEST_F(FileIoTest, InPlaceRewriteShrinksAndGrowsTheFile) {
  const std::string first = path("first.txt");
  write(first, std::string(100000, 'a'));
  fs::create_hard_link(first, path("second.txt"));
  for (const std::string& text : {std::string("short"), std::string(300000, 'b'), std::string()}) {
    writeWholeFile(first, text);
    EXPECT_TRUE(read(path("second.txt")) == text) << text.size();
  }
  EXPECT_EQ(entries(), (std::vector<std::string>{"first.txt", "second.txt"}));
}

} // namespace
} // namespace scrivlet
