// Every writer of the program over every kind of target a user may point it at:
// where the new bytes land, that a symbolic link stays a link, that the other name
// of a hard-linked file sees the new text, and that nothing but a regular file is
// ever written or replaced; a refused write changes nothing at all.

#include "documents/document_test.h"
#include "documents/special_files.h"
#include "documents/unprivileged.h"
#include "encryption/code_window.h"
#include "encryption/document_crypt.h"
#include "encryption/test_keys.h"
#include "platform/error.h"
#include "platform/ini_file.h"
#include "platform/panel_button.h"
#include "support/file_acl.h"

#include <QDialog>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <sys/wait.h>
#include <unistd.h>

namespace scrivlet::testing {
namespace {

namespace fs = std::filesystem;

// The targets. Each row gets a folder of its own; the writer is always given the
// name "doc.txt" in it (or in its subfolder "shut").
enum class Kind {
  RegularFile,
  LinkToFileInOtherFolder,
  LinkToMissingFileInOtherFolder,
  SecondHardLink,
  WritableFileInReadOnlyFolder,
  Fifo,
  DeviceNode,
  Folder,
};

struct Row {
  const char* name;
  Kind kind;
};

constexpr Row kRows[] = {
    {"regular file", Kind::RegularFile},
    {"link to a file in another folder", Kind::LinkToFileInOtherFolder},
    {"link to a missing file in another folder", Kind::LinkToMissingFileInOtherFolder},
    {"second hard link", Kind::SecondHardLink},
    {"writable file in a read-only folder", Kind::WritableFileInReadOnlyFolder},
    {"FIFO", Kind::Fifo},
    {"device node", Kind::DeviceNode},
    {"folder", Kind::Folder},
};

bool isRefusedKind(Kind kind) {
  return kind == Kind::Fifo || kind == Kind::DeviceNode || kind == Kind::Folder;
}

// What one write did: messages shown by the program, or the tool's exit code and
// standard error.
struct Outcome {
  std::vector<std::string> messages;
  int exitCode = 0;
  std::string toolError;

  bool refused() const { return !messages.empty() || exitCode != 0; }
  std::string text() const {
    std::string all = toolError;
    for (const std::string& message : messages) {
      all += message + "\n";
    }
    return all;
  }
};

Outcome messagesShown(std::vector<std::string> messages) {
  Outcome outcome;
  outcome.messages = std::move(messages);
  return outcome;
}

struct Writer {
  const char* name;
  std::string oldBytes; // what an existing target holds
  std::string newBytes; // what lands
  // The code-text save never replaces an existing name: for it an existing target
  // is a refusal by design.
  bool replacesExistingFiles = true;
  std::function<Outcome(const std::string& target)> write;
  // The sentence that a target which is no regular file gets.
  std::function<std::string(Kind kind, const std::string& target)> refusal;
};

std::string readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void writeFile(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

// Everything in a folder, as far as a write could change it.
struct Entry {
  std::string name;
  mode_t type = 0;
  ino_t inode = 0;
  dev_t device = 0;
  nlink_t links = 0;
  std::string bytes; // regular files
  std::string linkTarget;
  bool operator==(const Entry&) const = default;
};

std::vector<Entry> snapshot(const std::string& folder) {
  std::vector<Entry> entries;
  for (const auto& item : fs::recursive_directory_iterator(folder)) {
    struct stat status {};
    ::lstat(item.path().c_str(), &status);
    Entry entry{item.path().string(), status.st_mode & S_IFMT, status.st_ino, status.st_rdev, status.st_nlink, {}, {}};
    if (S_ISREG(status.st_mode)) {
      entry.bytes = readFile(entry.name);
    }
    if (S_ISLNK(status.st_mode)) {
      entry.linkTarget = fs::read_symlink(item.path()).string();
    }
    entries.push_back(std::move(entry));
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return entries;
}

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const Entry& entry : snapshot(folder)) {
    names.push_back(entry.name);
  }
  return names;
}

class WritePolicy : public DocumentTest {
protected:
  void SetUp() override {
    writeFile(workDir.file("code.txt"), firstCodeText());
    writeFile(workDir.file("input.txt"), kNewText);
    // The tool runs as an ordinary user in one row, who may not reach the build
    // folder (a clone in a private home folder): it runs from a copy in the working
    // folder, which goes with it.
    fs::create_directory(workDir.file("bin"));
    fs::copy_file(SCRIVLET_CRYPT_PATH, m_tool);
    fs::permissions(m_tool, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    // A write that waits for ever on a FIFO fails the test instead of hanging it.
    ::alarm(120);
  }
  void TearDown() override { ::alarm(0); }

  static constexpr const char* kNewText = "new text\r\nsecond line";
  const std::string m_tool = workDir.file("bin/scrivlet-crypt");

  // The writers of the program, each as the user runs it.
  std::vector<Writer> writers() {
    const auto cannotCreate = [this](Kind kind, const std::string& target) {
      return "Cannot create file \"" + target + "\". " +
             (kind == Kind::Folder ? std::string("Is a directory")
                                   : std::string("Not a regular file: ") +
                                         (kind == Kind::Fifo ? "a named pipe (FIFO)" : m_deviceKind));
    };
    return {
        {"plain save", "old text\r\n", kNewText, true,
         [this](const std::string& target) {
           form().document().setSavePath(target);
           textAreaOf(form())->setText(kNewText);
           dialogs.clearMessages();
           partOf<QAction>(form(), u"saveTextFileAction")->trigger();
           return messagesShown(dialogs.messages());
         },
         cannotCreate},
        {"encrypted save", "old text\r\n", encryptDocument(firstKey(), kNewText), true,
         [this](const std::string& target) {
           form().keys().takeKey(firstKey());
           form().document().setFormat(zek5FormatOf(form()));
           form().document().setSavePath(target);
           textAreaOf(form())->setText(kNewText);
           dialogs.clearMessages();
           partOf<QAction>(form(), u"saveEncryptedFileAction")->trigger();
           return messagesShown(dialogs.messages());
         },
         cannotCreate},
        {"code-text save", "old code", firstCodeText(), false,
         [this](const std::string& target) {
           dialogs.clearMessages();
           dialogs.answerModal([this, target](QDialog& dialog) {
             auto& window = dynamic_cast<CodeWindow&>(dialog);
             window.m_codeTextArea->setText(firstCodeText());
             dialogs.answerSave(target);
             QTest::mouseClick(window.m_saveCodeFileButton, Qt::LeftButton);
           });
           partOf<QAction>(form(), u"showCodeWindowAction")->trigger();
           return messagesShown(dialogs.messages());
         },
         [cannotCreate](Kind kind, const std::string& target) {
           // A FIFO or device exists, so the name is refused before any write.
           return kind == Kind::Folder ? cannotCreate(kind, target)
                                       : std::string("Файл с таким именем  уже существует. Замените имя файла");
         }},
        {"settings write", "[fon1]\r\nab9=old\r\n", "[fon1]\r\nab9=new\r\n", true,
         [](const std::string& target) {
           try {
             IniFile(target, SectionNames::CaseBlind).writeString("fon1", "ab9", "new");
           } catch (const ScrivletError& error) {
             return messagesShown({error.what()});
           }
           return Outcome{};
         },
         [](Kind, const std::string& target) { return "Unable to write to " + target; }},
        {"scrivlet-crypt --force", "old text\r\n", encryptDocument(firstKey(), kNewText), true,
         [this](const std::string& target) {
           const std::string errors = workDir.file("tool-errors.txt");
           const std::string command = "'" + m_tool + "' encrypt --format zek5 --force --code-file '" +
                                       workDir.file("code.txt") + "' '" + workDir.file("input.txt") + "' '" +
                                       target + "' 2> '" + errors + "'";
           const int status = std::system(command.c_str());
           Outcome outcome;
           outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
           outcome.toolError = readFile(errors);
           return outcome;
         },
         cannotCreate},
    };
  }

  // Makes the row's target in its own folder; returns the name the writer gets.
  std::string makeTarget(const std::string& folder, Kind kind, const std::string& oldBytes) {
    fs::create_directories(folder + "/other");
    const std::string target = folder + "/doc.txt";
    switch (kind) {
    case Kind::RegularFile:
      writeFile(target, oldBytes);
      ::chmod(target.c_str(), 0640);
      return target;
    case Kind::LinkToFileInOtherFolder:
      writeFile(folder + "/other/doc.txt", oldBytes);
      fs::create_symlink(folder + "/other/doc.txt", target);
      return target;
    case Kind::LinkToMissingFileInOtherFolder:
      fs::create_symlink("other/doc.txt", target);
      return target;
    case Kind::SecondHardLink:
      writeFile(folder + "/other/first.txt", oldBytes);
      fs::create_hard_link(folder + "/other/first.txt", target);
      return target;
    case Kind::WritableFileInReadOnlyFolder:
      fs::create_directory(folder + "/shut");
      writeFile(folder + "/shut/doc.txt", oldBytes);
      return folder + "/shut/doc.txt";
    case Kind::Fifo:
      EXPECT_EQ(::mkfifo(target.c_str(), 0666), 0);
      return target;
    case Kind::DeviceNode:
      // A copy of /dev/null where the system lets us make one (root); else a
      // socket, which no writer may replace either.
      if (::mknod(target.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) {
        m_deviceKind = "a device";
        return target;
      }
      makeSocket(target);
      m_deviceKind = "a socket";
      return target;
    case Kind::Folder:
      fs::create_directory(target);
      writeFile(target + "/inside.txt", oldBytes);
      return target;
    }
    return target;
  }

  // Where the new bytes must land for a row whose write goes ahead.
  static std::vector<std::string> landings(const std::string& folder, Kind kind) {
    switch (kind) {
    case Kind::RegularFile:
      return {folder + "/doc.txt"};
    case Kind::LinkToFileInOtherFolder:
    case Kind::LinkToMissingFileInOtherFolder:
      return {folder + "/other/doc.txt"};
    case Kind::SecondHardLink:
      return {folder + "/doc.txt", folder + "/other/first.txt"};
    case Kind::WritableFileInReadOnlyFolder:
      return {folder + "/shut/doc.txt"};
    case Kind::Fifo:
    case Kind::DeviceNode:
    case Kind::Folder:
      return {};
    }
    return {};
  }

  std::string m_deviceKind = "a device";
};

TEST_F(WritePolicy, EveryWriterOverEveryTarget) {
  // Socket names must be short, so the rows' folders have short names.
  int row = 0;
  int unprivilegedRows = 0;
  for (const Writer& writer : writers()) {
    for (const Row& target : kRows) {
      SCOPED_TRACE(std::string(writer.name) + ", " + target.name);
      const std::string folder = workDir.file("r" + std::to_string(row++));
      const std::string name = makeTarget(folder, target.kind, writer.oldBytes);
      const std::vector<Entry> before = snapshot(folder);
      const std::string linkBefore = fs::is_symlink(name) ? fs::read_symlink(name).string() : std::string();
      const bool existing = target.kind != Kind::LinkToMissingFileInOtherFolder;

      Outcome outcome;
      if (target.kind == Kind::WritableFileInReadOnlyFolder) {
        // Root writes whatever the permission bits say: act as an ordinary user.
        const UnprivilegedScope unprivileged(workDir.path());
        const PermissionChange readOnly(folder + "/shut", 0555);
        const bool actsAsRoot = ::geteuid() == 0;
        EXPECT_FALSE(actsAsRoot) << "this row must run as an ordinary user";
        unprivilegedRows += actsAsRoot ? 0 : 1;
        outcome = writer.write(name);
      } else {
        outcome = writer.write(name);
      }

      if (isRefusedKind(target.kind) || (existing && !writer.replacesExistingFiles)) {
        EXPECT_TRUE(outcome.refused());
        EXPECT_NE(outcome.text().find(writer.refusal(target.kind, name)), std::string::npos) << outcome.text();
        EXPECT_TRUE(snapshot(folder) == before) << "a refused write changes nothing";
        continue;
      }
      EXPECT_FALSE(outcome.refused()) << outcome.text();
      for (const std::string& landing : landings(folder, target.kind)) {
        EXPECT_TRUE(readFile(landing) == writer.newBytes) << landing;
      }
      struct stat status {};
      ASSERT_EQ(::lstat(name.c_str(), &status), 0);
      switch (target.kind) {
      case Kind::RegularFile:
        EXPECT_EQ(status.st_mode & 07777, 0640U) << "the mode is kept";
        break;
      case Kind::LinkToFileInOtherFolder:
      case Kind::LinkToMissingFileInOtherFolder:
        EXPECT_TRUE(S_ISLNK(status.st_mode)) << "the link stays a link";
        EXPECT_EQ(fs::read_symlink(name).string(), linkBefore);
        break;
      case Kind::SecondHardLink:
        EXPECT_EQ(status.st_nlink, 2U) << "both names stay one file";
        break;
      case Kind::WritableFileInReadOnlyFolder:
      case Kind::Fifo:
      case Kind::DeviceNode:
      case Kind::Folder:
        break;
      }
      // No temporary file or stray copy stays behind: the same names as before,
      // plus the file a dangling link now points to.
      std::vector<std::string> expectedNames;
      for (const Entry& entry : before) {
        expectedNames.push_back(entry.name);
      }
      if (target.kind == Kind::LinkToMissingFileInOtherFolder) {
        expectedNames.push_back(folder + "/other/doc.txt");
        std::sort(expectedNames.begin(), expectedNames.end());
      }
      EXPECT_EQ(namesIn(folder), expectedNames);
    }
  }
  if (::getuid() == 0) {
    EXPECT_EQ(unprivilegedRows, static_cast<int>(writers().size()));
    std::cout << "read-only-folder rows run as an ordinary user: " << unprivilegedRows << "\n";
    RecordProperty("UnprivilegedRows", unprivilegedRows);
  }
  std::cout << "device-node rows used " << m_deviceKind << "\n";
}

// A file a user shared through an ACL and marked with an attribute keeps both, and
// its mode, through every writer that replaces files; no group gains a right.
TEST_F(WritePolicy, EveryWriterKeepsTheAclAndUserAttributes) {
  int row = 0;
  for (const Writer& writer : writers()) {
    if (!writer.replacesExistingFiles) {
      continue;
    }
    SCOPED_TRACE(writer.name);
    const std::string folder = workDir.file("acl" + std::to_string(row++));
    fs::create_directory(folder);
    const std::string target = folder + "/doc.txt";
    writeFile(target, writer.oldBytes);
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(std::system(("setfacl -m u:65534:rw '" + target + "'").c_str()), 0);
    ASSERT_EQ(::setxattr(target.c_str(), "user.origin", "scanned", 7, 0), 0);
    const std::string acl = aclOf(target);
    ASSERT_NE(acl.find("user:65534:rw-"), std::string::npos) << acl;

    const Outcome outcome = writer.write(target);
    EXPECT_FALSE(outcome.refused()) << outcome.text();
    EXPECT_TRUE(readFile(target) == writer.newBytes);
    EXPECT_EQ(aclOf(target), acl);
    struct stat status {};
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0660U) << "group bits are the ACL's mask";
    char value[16] = {};
    EXPECT_EQ(::getxattr(target.c_str(), "user.origin", value, sizeof value), 7);
    EXPECT_STREQ(value, "scanned");
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{target});
  }
}

} // namespace
} // namespace scrivlet::testing
