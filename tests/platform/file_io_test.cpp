// Reading only regular files, and the writer's own promises that the window tests
// do not reach: never replacing a name that appeared, keeping the owner, the ACL
// and the user attributes, showing no name before commit, writing through dangling
// and looping links and to paths as long as the system takes.

#include "platform/file_io.h"

#include "documents/special_files.h"
#include "documents/unprivileged.h"
#include "platform/error.h"
#include "platform/file_names.h"
#include "support/file_acl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace scrivlet {
namespace {

namespace fs = std::filesystem;
using scrivlet::testing::aclOf;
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

void setAcl(const std::string& arguments, const std::string& name) {
  ASSERT_EQ(std::system(("setfacl " + arguments + " '" + name + "'").c_str()), 0) << arguments;
}

std::string userAttribute(const std::string& name, const char* attribute) {
  char value[256];
  const ssize_t size = ::getxattr(name.c_str(), attribute, value, sizeof value);
  if (size < 0) {
    return std::string("<none: ") + std::strerror(errno) + ">";
  }
  return std::string(value, static_cast<std::size_t>(size));
}

mode_t modeOf(const std::string& name) {
  struct stat status {};
  ::stat(name.c_str(), &status);
  return status.st_mode & 07777;
}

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

// Until commit the new content is in a file without a name: nothing shows in the
// folder, and a writer that is dropped (or a process that is killed) leaves nothing.
TEST_F(FileIoTest, NoNameAppearsBeforeCommit) {
  write(path("doc.txt"), "old");
  for (const Overwrite overwrite : {Overwrite::Allowed, Overwrite::Never}) {
    const std::string target = path(overwrite == Overwrite::Allowed ? "doc.txt" : "new.txt");
    {
      AtomicFileWriter writer(NativeFileName{target}, AtomicFileWriter::NewFileMode::OwnerOnly, overwrite);
      writer.write("deciphered text");
      EXPECT_EQ(entries(), std::vector<std::string>{"doc.txt"});
      EXPECT_EQ(writer.temporaryName(), "");
    }
    EXPECT_EQ(entries(), std::vector<std::string>{"doc.txt"});
    EXPECT_EQ(read(path("doc.txt")), "old");
  }
}

// A path of 4,094 bytes is one the system takes; the writer must not make a longer
// one of its own (as a temporary name beside a target with a short name would be).
TEST_F(FileIoTest, WritesToThePathsLongestForm) {
  std::string folder = m_folder;
  while (folder.size() < 4092) {
    const std::size_t remaining = 4092 - folder.size();
    folder += "/" + std::string(remaining > 256 ? 200 : remaining - 1, 'd');
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0) << std::strerror(errno);
  }
  const std::string target = folder + "/f";
  ASSERT_EQ(target.size(), 4094U);
  for (const char* text : {"new file", "replaced"}) {
    EXPECT_EQ(messageOf([&] { writeWholeFile(target, text); }), "<no error>");
    EXPECT_EQ(read(target), text);
  }
  std::size_t names = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) {
    ++names;
  }
  EXPECT_EQ(names, 1U);
}

// What a user set on a file survives a save: its ACL, its user.* attributes, and
// its mode, whose group bits are the ACL's mask and no group permission.
TEST_F(FileIoTest, KeepsTheAclAndUserAttributes) {
  const std::string shared = path("shared.zek5");
  write(shared, "old");
  ASSERT_EQ(::chmod(shared.c_str(), 0640), 0);
  setAcl("-m u:65534:rw", shared);
  ASSERT_EQ(::setxattr(shared.c_str(), "user.note", "checked", 7, 0), 0) << std::strerror(errno);
  ASSERT_EQ(::setxattr(shared.c_str(), "user.empty", "", 0, 0), 0);
  const std::string acl = aclOf(shared);
  ASSERT_NE(acl.find("user:65534:rw-"), std::string::npos) << acl;
  ASSERT_NE(acl.find("group::r--"), std::string::npos) << acl;

  writeWholeFile(shared, "new");
  EXPECT_EQ(read(shared), "new");
  EXPECT_EQ(aclOf(shared), acl);
  EXPECT_EQ(modeOf(shared), 0660U) << "the mask, as before";
  EXPECT_EQ(userAttribute(shared, "user.note"), "checked");
  EXPECT_EQ(userAttribute(shared, "user.empty"), "");

  // A file without an ACL in a folder with a default ACL gains none.
  const std::string plain = path("plain.txt");
  write(plain, "old");
  ASSERT_EQ(::chmod(plain.c_str(), 0604), 0);
  setAcl("-d -m u:65534:rwx", m_folder);
  writeWholeFile(plain, "new");
  EXPECT_EQ(aclOf(plain), "user::rw-\ngroup::---\nother::r--\n\n");
  EXPECT_EQ(modeOf(plain), 0604U);
}

// A new file gets what open gives a new file, here the folder's default ACL: its
// mask follows the requested mode, which is not first cut to the owner's.
TEST_F(FileIoTest, NewFileTakesTheFoldersDefaultAcl) {
  setAcl("-d -m u:65534:rw,g::r,o::-", m_folder);
  struct Case {
    const char* name;
    AtomicFileWriter::NewFileMode mode;
    const char* acl;
  };
  for (const Case& c : {Case{"shared.txt", AtomicFileWriter::NewFileMode::Shared,
                             "user::rw-\nuser:65534:rw-\ngroup::r--\nmask::rw-\nother::---\n\n"},
                        Case{"owner-only.txt", AtomicFileWriter::NewFileMode::OwnerOnly,
                             "user::rw-\nuser:65534:rw-\t#effective:---\ngroup::r--\t#effective:---\nmask::---\n"
                             "other::---\n\n"}}) {
    SCOPED_TRACE(c.name);
    writeWholeFile(path(c.name), "text", c.mode);
    EXPECT_EQ(aclOf(path(c.name)), c.acl);
  }
}

// An attribute the writer cannot read (a user.* attribute of a file its owner may
// write but not read) cannot be given to a new file: the file is rewritten in place
// and keeps it.
TEST_F(FileIoTest, RewritesInPlaceWhatCannotBeCarriedOver) {
  const std::string secret = path("write-only.txt");
  write(secret, "old");
  ASSERT_EQ(::setxattr(secret.c_str(), "user.note", "kept", 4, 0), 0) << std::strerror(errno);
  struct stat before {};
  ASSERT_EQ(::stat(secret.c_str(), &before), 0);
  {
    const testing::UnprivilegedScope unprivileged(m_folder);
    ASSERT_EQ(::chmod(secret.c_str(), 0200), 0);
    EXPECT_EQ(messageOf([&] { writeWholeFile(secret, "new"); }), "<no error>");
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
  }
  struct stat after {};
  ASSERT_EQ(::stat(secret.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "rewritten in place";
  EXPECT_EQ(read(secret), "new");
  EXPECT_EQ(userAttribute(secret, "user.note"), "kept");
  EXPECT_EQ(entries(), std::vector<std::string>{"write-only.txt"});
}

} // namespace
} // namespace scrivlet
