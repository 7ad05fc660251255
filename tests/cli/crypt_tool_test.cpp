// scrivlet-crypt, run as a user runs it: the built binary in a temporary folder,
// with files, pipes and the terminal's encoding.

#include "cli/terminal_text.h"
#include "encryption/code_text.h"
#include "encryption/document_crypt.h"
#include "encryption/key_schedule.h"
#include "encryption/zeks_format_constants.h"
#include "platform/code_page.h"

#include "../encryption/reference_cipher.h"
#include "../support/file_acl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace scrivlet {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTool = SCRIVLET_CRYPT_PATH;
// The same tool with the least Argon2id cost for new ".zeks" files.
constexpr const char* kLeastCostTool = SCRIVLET_LEAST_COST_CRYPT_PATH;
constexpr const char* kProbe = SCRIVLET_COMMIT_PROBE_PATH;

// The environment that loads the commit probe into the tool. A tool built with
// AddressSanitizer wants its runtime loaded first and would refuse the probe before
// it; the probe is built with the same runtime, so the order does no harm there.
std::string withProbe(const std::string& variables) {
  return variables + " LD_PRELOAD='" + kProbe + "' ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:verify_asan_link_order=0\"";
}

const std::string kCodeText = "The quick brown fox jumps over the lazy dog 0123456789";
const std::string kOtherCodeText = "Pack my box with five dozen liquor jugs!\r\nSphinx of black quartz";

std::shared_ptr<const KeyMaterial> keyFor(const std::string& codeText) {
  return deriveKeyDigits(codeTextFromFileBytes(codeText)).key;
}

std::string patterned(std::size_t length) {
  std::string text(length, '\0');
  for (std::size_t i = 0; i < length; ++i) {
    text[i] = static_cast<char>((i * 131 + (i >> 9)) % 256);
  }
  return text;
}

struct ToolRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

class CryptTool : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "scrivlet-crypt-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_folder = pattern;
    write("code.txt", kCodeText);
    write("other-code.txt", kOtherCodeText);
  }
  void TearDown() override { fs::remove_all(m_folder); }

  std::string path(const std::string& name) const { return (m_folder / name).string(); }

  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }

  std::string read(const std::string& name) const {
    std::ifstream file(path(name), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  }

  bool exists(const std::string& name) const { return fs::exists(path(name)); }

  // The tool's temporary files in the folder.
  int temporaryFiles() const {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(m_folder)) {
      count += entry.path().filename().string().starts_with(".scrivlet-") ? 1 : 0;
    }
    return count;
  }

  // Waits (up to 20 s) until the output the tool is writing holds bytes. The output
  // is an unnamed file (or, where the system makes none, a temporary file), found
  // among the tool's open files as a regular file in the folder.
  bool waitForOutputWithBytes(pid_t tool) const {
    const std::string descriptors = "/proc/" + std::to_string(tool) + "/fd";
    const std::string inFolder = m_folder.string() + "/";
    for (int attempt = 0; attempt < 2000; ++attempt) {
      std::error_code ignored;
      for (const auto& entry : fs::directory_iterator(descriptors, ignored)) {
        const std::string name = fs::read_symlink(entry.path(), ignored).string();
        struct stat status {};
        if (name.starts_with(inFolder) && !name.ends_with("/stderr.bin") &&
            ::stat(entry.path().c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
          return true;
        }
      }
      ::usleep(10000);
    }
    return false;
  }

  // Runs the tool through the shell in the folder: `arguments` is shell text (the
  // folder's names are plain), `before` an optional pipeline feeding standard input.
  ToolRun run(const std::string& arguments, const std::string& before = {}, const std::string& locale = "C.UTF-8") {
    return runTool(kTool, arguments, before, locale);
  }

  // The same with the tool whose new ".zeks" files have the least key cost.
  ToolRun runLeastCost(const std::string& arguments, const std::string& before = {}) {
    return runTool(kLeastCostTool, arguments, before, "C.UTF-8");
  }

private:
  ToolRun runTool(const char* tool, const std::string& arguments, const std::string& before,
                  const std::string& locale) {
    const std::string command = "cd '" + m_folder.string() + "' && " + before + " LC_ALL=" + locale + " '" +
                                tool + "' " + arguments + " > stdout.bin 2> stderr.bin";
    const int status = std::system(command.c_str());
    ToolRun result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = read("stdout.bin");
    result.err = read("stderr.bin");
    return result;
  }

private:
  fs::path m_folder;
};

TEST_F(CryptTool, WritesTheProgramsBytesAndReadsThemBack) {
  const auto key = keyFor(kCodeText);
  for (const std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{99}, std::size_t{100},
                                   std::size_t{12289}, std::size_t{3 * 1044480 + 7}}) {
    SCOPED_TRACE(length);
    const std::string text = patterned(length);
    const std::string expected = encryptDocument(key, text);
    write("doc.txt", text);

    EXPECT_EQ(run("encrypt --code-file code.txt doc.txt doc.zek5").exitCode, 0);
    EXPECT_TRUE(read("doc.zek5") == expected);

    // From a pipe, whose length is not known beforehand, and to standard output.
    const ToolRun piped = run("encrypt --format zek5 --code-file=code.txt - -", "cat doc.txt |");
    EXPECT_EQ(piped.exitCode, 0);
    EXPECT_TRUE(piped.out == expected);

    EXPECT_EQ(run("check --code-file code.txt doc.zek5").exitCode, 0);
    EXPECT_EQ(run("decrypt --code-file code.txt doc.zek5 back.txt").exitCode, 0);
    EXPECT_TRUE(read("back.txt") == text);
    const ToolRun fromPipe = run("decrypt --code-file code.txt - -", "cat doc.zek5 |");
    EXPECT_EQ(fromPipe.exitCode, 0);
    EXPECT_TRUE(fromPipe.out == text);
    // Standard input redirected from a file has a known size.
    const ToolRun redirected = run("decrypt --code-file code.txt - - < doc.zek5");
    EXPECT_EQ(redirected.exitCode, 0);
    EXPECT_TRUE(redirected.out == text);

    fs::remove(path("doc.zek5"));
    fs::remove(path("back.txt"));
  }
}

TEST_F(CryptTool, RefusalsHaveTheProgramsSentencesAndTheirOwnExitCodes) {
  const std::string text = "Some text of a document.\r\nSecond line.";
  write("doc.txt", text);
  write("doc.zek5", encryptDocument(keyFor(kCodeText), text));
  const Header foreignType = testing::referenceSeal(*keyFor(kCodeText), true, testing::typeField("doc"));
  write("picture.zek5", std::string(foreignType.begin(), foreignType.end()) + text);
  write("blank-code.txt", "  \r\n\n  ");
  write("short-code.txt", "abcdefghij klmnopqrst uvwxyz012");
  write("nul-code.txt", std::string(100, '\0'));
  write("short.zek5", "tiny");

  struct Case {
    const char* name;
    std::string arguments;
    int exitCode;
    std::string sentence; // UTF-8, within standard error
  };
  const Case cases[] = {
      {"not encrypted", "decrypt --code-file code.txt doc.txt out.txt", 4, "Этот файл не зашифрован"},
      {"too short", "check --code-file code.txt short.zek5", 4, "Этот файл не зашифрован"},
      {"wrong code", "decrypt --code-file other-code.txt doc.zek5 out.txt", 5, "С этим кодом файл не дешифруется"},
      {"wrong code, check", "check --code-file other-code.txt doc.zek5", 5, "С этим кодом файл не дешифруется"},
      {"not a text file", "decrypt --code-file code.txt picture.zek5 out.txt", 6, "ЭТО НЕ ТЕКСТОВЫЙ ФАЙЛ"},
      {"no code", "encrypt --code-file blank-code.txt doc.txt out.zek5", 3, "Нет кода"},
      {"too few code characters", "encrypt --code-file short-code.txt doc.txt out.zek5", 3,
       "Мало символов кода. Должно быть боле 30 символов."},
      {"no usable digits", "encrypt --code-file nul-code.txt doc.txt out.zek5", 3, "Из этого кода"},
      {"output exists", "encrypt --code-file code.txt doc.txt doc.zek5", 7,
       "Файл с таким именем  уже существует. Замените имя файла"},
      {"input missing", "encrypt --code-file code.txt missing.txt out.zek5", 2, "missing.txt"},
      {"code file missing", "encrypt --code-file missing.txt doc.txt out.zek5", 2, "missing.txt"},
      {"output folder missing", "encrypt --code-file code.txt doc.txt no/such/out.zek5", 2, "out.zek5"},
      {"input is a folder", "encrypt --code-file code.txt . out.zek5", 2, "Cannot open file"},
      {"size changes while read", "encrypt --code-file code.txt /proc/self/status out.zek5", 8,
       "Файл изменил размер во время чтения."},
      {"no command", "", 1, "--help"},
      {"unknown command", "scramble --code-file code.txt doc.txt", 1, "--help"},
      {"no code file", "encrypt doc.txt out.zek5", 1, "--code-file"},
      {"unknown option", "encrypt --code-file code.txt --fast doc.txt out.zek5", 1, "--fast"},
      {"one file too few", "encrypt --code-file code.txt doc.txt", 1, "--help"},
      {"one file too many", "check --code-file code.txt doc.zek5 other", 1, "--help"},
      {"code and input both standard input", "check --code-file - -", 1, "--help"},
      {"unknown format", "encrypt --code-file code.txt --format zek6 doc.txt out.zek5", 1, "zek6"},
      {"format without a value", "encrypt --code-file code.txt doc.txt out.zek5 --format", 1, "--format"},
      {"format given to decrypt", "decrypt --format zeks --code-file code.txt doc.zek5 out.txt", 1, "--format"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun result = run(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_NE(result.err.find(c.sentence), std::string::npos) << result.err;
    EXPECT_FALSE(exists("out.txt"));
    EXPECT_FALSE(exists("out.zek5"));
  }
}

TEST_F(CryptTool, ReplacesAnOutputOnlyWhenForcedAndOnlyWhenComplete) {
  write("doc.txt", "The text.");
  write("target.txt", "precious");
  write("doc.zek5", encryptDocument(keyFor(kCodeText), "The text."));

  EXPECT_EQ(run("decrypt --code-file code.txt doc.zek5 target.txt").exitCode, 7);
  EXPECT_EQ(read("target.txt"), "precious");
  // A refused file leaves the existing output as it was, even when forced.
  EXPECT_EQ(run("decrypt --force --code-file other-code.txt doc.zek5 target.txt").exitCode, 5);
  EXPECT_EQ(read("target.txt"), "precious");
  EXPECT_EQ(run("decrypt --force --code-file code.txt doc.zek5 target.txt").exitCode, 0);
  EXPECT_EQ(read("target.txt"), "The text.");
  // An existing file keeps its permissions; a new deciphered file is the owner's only.
  EXPECT_EQ(fs::status(path("target.txt")).permissions() & fs::perms::owner_read, fs::perms::owner_read);
  EXPECT_EQ(run("decrypt --code-file code.txt doc.zek5 fresh.txt").exitCode, 0);
  EXPECT_EQ(fs::status(path("fresh.txt")).permissions() & (fs::perms::group_all | fs::perms::others_all),
            fs::perms::none);
  // Encrypting in place, over its own input, is safe: the input is read before the
  // new file takes its place.
  EXPECT_EQ(run("encrypt --format zek5 --force --code-file code.txt doc.txt doc.txt").exitCode, 0);
  EXPECT_TRUE(read("doc.txt") == encryptDocument(keyFor(kCodeText), "The text."));
  for (const auto& entry : fs::directory_iterator(path("."))) {
    EXPECT_EQ(entry.path().filename().string().rfind(".scrivlet-", 0), std::string::npos);
  }
}

// Names are the system's bytes: the tool stores no name in a 1251 file, so names
// that Windows-1251 cannot hold, and bytes that are no UTF-8 at all, are fine.
TEST_F(CryptTool, NamesAreTheSystemsOwnBytes) {
  const std::string text = "Some text.";
  const std::string input = "Café 中文 😀.txt";
  const std::string folder = "Téléchargements";
  const std::string output = folder + "/папка 中文.zek5";
  const std::string back = "\xFF\xFE raw.txt";
  write(input, text);
  fs::create_directory(path(folder));
  EXPECT_EQ(run("encrypt --code-file code.txt '" + input + "' '" + output + "'").exitCode, 0);
  EXPECT_TRUE(read(output) == encryptDocument(keyFor(kCodeText), text));
  EXPECT_EQ(run("decrypt --code-file code.txt '" + output + "' '" + back + "'").exitCode, 0);
  EXPECT_EQ(read(back), text);
  const ToolRun exists = run("decrypt --code-file code.txt '" + output + "' '" + back + "'");
  EXPECT_EQ(exists.exitCode, 7);
  EXPECT_NE(exists.err.find(back), std::string::npos) << "the name is shown as it is";
}

// The tool as a real process fed through a pipe the test holds open, so the test
// knows it is in the middle of its work.
class RunningTool {
public:
  // Proc::Hidden: the tool sees an empty /proc (a mount namespace of its own, which
  // needs root), as on a system without it.
  enum class Proc { Shown, Hidden };

  RunningTool(const std::string& folder, const std::vector<std::string>& arguments, Proc proc = Proc::Shown) {
    int input[2];
    if (::pipe(input) != 0) {
      ADD_FAILURE() << "no pipe";
      return;
    }
    m_pid = ::fork();
    if (m_pid == 0) {
      // The child starts with the default reaction to every interrupt, whatever
      // the test runner set up.
      for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        std::signal(signal, SIG_DFL);
      }
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      ::dup2(input[0], STDIN_FILENO);
      ::close(input[0]);
      ::close(input[1]);
      if (::chdir(folder.c_str()) != 0) {
        ::_exit(126);
      }
      if (proc == Proc::Hidden && !hideProc()) {
        ::_exit(125);
      }
      const int errors = ::open("stderr.bin", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(errors, STDERR_FILENO);
      std::vector<char*> argv{const_cast<char*>(kTool)};
      for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
      }
      argv.push_back(nullptr);
      ::execv(kTool, argv.data());
      ::_exit(127);
    }
    ::close(input[0]);
    m_input = input[1];
  }
  ~RunningTool() {
    closeInput();
    if (m_pid > 0) {
      ::kill(m_pid, SIGKILL);
      wait();
    }
  }

  void feed(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t count = ::write(m_input, bytes.data(), bytes.size());
      if (count <= 0) {
        ADD_FAILURE() << "the tool stopped reading";
        return;
      }
      bytes.remove_prefix(static_cast<std::size_t>(count));
    }
  }
  void closeInput() {
    if (m_input >= 0) {
      ::close(m_input);
      m_input = -1;
    }
  }
  void signal(int number) const { ::kill(m_pid, number); }
  pid_t pid() const { return m_pid; }

  /// Whether this process can hide /proc from a child.
  static bool canHideProc() {
    const pid_t child = ::fork();
    if (child == 0) {
      ::_exit(hideProc() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  /// The wait status of the ended process.
  int wait() {
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
    return status;
  }

private:
  static bool hideProc() {
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("none", "/proc", "tmpfs", 0, nullptr) == 0;
  }

  pid_t m_pid = -1;
  int m_input = -1;
};

// Interrupted or killed in the middle of its work, the tool leaves nothing: the
// output it was writing has no name yet (where it has one, the handler removes it).
TEST_F(CryptTool, InterruptRemovesTheTemporaryFileAndEndsByTheSignal) {
  ::signal(SIGPIPE, SIG_IGN);
  const std::string text = patterned(3 << 20);
  const std::string document = encryptDocument(keyFor(kCodeText), text);
  struct Case {
    const char* command;
    const std::string* input;
    const char* output;
  };
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
    for (const Case& c : {Case{"encrypt", &text, "out.zek5"}, Case{"decrypt", &document, "out.txt"}}) {
      SCOPED_TRACE(std::string(c.command) + ", signal " + std::to_string(signal));
      RunningTool tool(path("."), {c.command, "--code-file", "code.txt", "-", c.output});
      // More than one buffer, so that the temporary file has received bytes.
      tool.feed(std::string_view(*c.input).substr(0, 2 << 20));
      ASSERT_TRUE(waitForOutputWithBytes(tool.pid())) << "the tool never started its output";
      tool.signal(signal);
      const int status = tool.wait();
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
      EXPECT_EQ(temporaryFiles(), 0);
      EXPECT_FALSE(exists(c.output));
    }
  }
}

TEST_F(CryptTool, OutputThatAppearsDuringTheRunIsReplacedOnlyWhenForced) {
  ::signal(SIGPIPE, SIG_IGN);
  const std::string text = patterned(3 << 20);
  for (const bool force : {false, true}) {
    SCOPED_TRACE(force ? "--force" : "without --force");
    fs::remove(path("out.zek5"));
    std::vector<std::string> arguments{"encrypt", "--code-file", "code.txt", "-", "out.zek5"};
    if (force) {
      arguments.insert(arguments.begin() + 1, "--force");
    }
    RunningTool tool(path("."), arguments);
    tool.feed(std::string_view(text).substr(0, 2 << 20));
    ASSERT_TRUE(waitForOutputWithBytes(tool.pid()));
    write("out.zek5", "written by someone else meanwhile");
    tool.feed(std::string_view(text).substr(2 << 20));
    tool.closeInput();
    const int status = tool.wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), force ? 0 : 7);
    if (force) {
      EXPECT_TRUE(read("out.zek5") == encryptDocument(keyFor(kCodeText), text));
    } else {
      EXPECT_EQ(read("out.zek5"), "written by someone else meanwhile");
      EXPECT_NE(read("stderr.bin").find("Файл с таким именем  уже существует"), std::string::npos);
    }
    EXPECT_EQ(temporaryFiles(), 0);
  }
}

// Without /proc an unnamed file cannot be given a name: the output is written under
// a temporary name instead, readable by its owner only while it fills (the
// target's ACL is there but masked), removed on an interrupt, and given the
// target's mode and ACL when it takes its place.
TEST_F(CryptTool, WithoutProcTheOutputFillsAPrivateNamedFile) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizers' runtime in the tool needs /proc";
#endif
  if (!RunningTool::canHideProc()) {
    GTEST_SKIP() << "needs root to hide /proc from the tool";
  }
  ::signal(SIGPIPE, SIG_IGN);
  const std::string text = patterned(3 << 20);
  const std::string document = encryptDocument(keyFor(kCodeText), text);
  write("out.txt", "old");
  ASSERT_EQ(::chmod(path("out.txt").c_str(), 0640), 0);
  ASSERT_EQ(std::system(("setfacl -m u:65534:rw '" + path("out.txt") + "'").c_str()), 0);
  const std::string acl = testing::aclOf(path("out.txt"));
  const std::vector<std::string> arguments{"decrypt", "--force", "--code-file", "code.txt", "-", "out.txt"};
  {
    RunningTool tool(path("."), arguments, RunningTool::Proc::Hidden);
    tool.feed(std::string_view(document).substr(0, 2 << 20));
    ASSERT_TRUE(waitForOutputWithBytes(tool.pid()));
    ASSERT_EQ(temporaryFiles(), 1);
    for (const auto& entry : fs::directory_iterator(path("."))) {
      if (entry.path().filename().string().starts_with(".scrivlet-")) {
        EXPECT_EQ(fs::status(entry.path()).permissions() & (fs::perms::group_all | fs::perms::others_all),
                  fs::perms::none);
        EXPECT_NE(testing::aclOf(entry.path().string()).find("mask::---"), std::string::npos);
      }
    }
    tool.signal(SIGINT);
    const int status = tool.wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "status " << status;
    EXPECT_EQ(temporaryFiles(), 0);
    EXPECT_EQ(read("out.txt"), "old");
  }
  RunningTool tool(path("."), arguments, RunningTool::Proc::Hidden);
  tool.feed(document);
  tool.closeInput();
  const int status = tool.wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_TRUE(read("out.txt") == text);
  EXPECT_EQ(testing::aclOf(path("out.txt")), acl);
  EXPECT_EQ(temporaryFiles(), 0);
}

// The step that puts the output in place, as the commit probe sees it: the file is
// flushed, takes its name, and then its folder is flushed, so that the new name
// survives a power cut.
TEST_F(CryptTool, FolderIsFlushedAfterTheOutputTakesItsPlace) {
  write("doc.txt", "The text.");
  write("old.zek5", "old");
  for (const char* arguments :
       {"encrypt --force --code-file code.txt doc.txt old.zek5", "encrypt --code-file code.txt doc.txt new.zek5"}) {
    SCOPED_TRACE(arguments);
    fs::remove(path("probe.log"));
    EXPECT_EQ(run(arguments, withProbe("SCRIVLET_PROBE_LOG=probe.log")).exitCode, 0);
    const std::string log = read("probe.log");
    const std::size_t renamed = log.rfind("rename\n");
    const std::size_t linked = log.rfind("link\n");
    const std::size_t placed = renamed == std::string::npos ? linked
                               : linked == std::string::npos ? renamed
                                                             : std::max(renamed, linked);
    ASSERT_NE(placed, std::string::npos) << log;
    EXPECT_LT(log.find("fsync file\n"), placed) << log;
    EXPECT_NE(log.find("fsync folder\n", placed), std::string::npos) << log;
  }
}

// An interrupt that arrives as the output takes its place is held until it has;
// then the command has succeeded and ends so.
TEST_F(CryptTool, InterruptAsTheOutputTakesItsPlaceEndsInSuccess) {
  const std::string text = "The text.";
  write("doc.zek5", encryptDocument(keyFor(kCodeText), text));
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    for (const char* force : {"--force ", ""}) {
      SCOPED_TRACE(std::string(force) + "signal " + std::to_string(signal));
      write("out.txt", "old");
      if (*force == '\0') {
        fs::remove(path("out.txt"));
      }
      const ToolRun result = run(std::string("decrypt ") + force + "--code-file code.txt doc.zek5 out.txt",
                                 withProbe("SCRIVLET_PROBE_SIGNAL=" + std::to_string(signal)));
      EXPECT_EQ(result.exitCode, 0) << result.err;
      EXPECT_EQ(read("out.txt"), text);
      EXPECT_EQ(temporaryFiles(), 0);
    }
  }
}

// Forced runs onto an output with a second hard link, which is rewritten in place,
// take turns: started together, again and again, they all end well and the output
// always holds one of their documents whole; the file's other name shows the same.
TEST_F(CryptTool, ForcedRunsOntoAHardLinkedOutputNeverMixIt) {
  constexpr int kTries = 10;
  constexpr int kRuns = 4;
  std::vector<std::string> documents;
  // The runs start from one shell, together, each noting its exit code in a file.
  std::string runsTogether;
  for (int index = 0; index < kRuns; ++index) {
    // Documents of one length that differ in every byte, so that any mix shows.
    std::string text = patterned(std::size_t{16} << 20);
    for (char& c : text) {
      c = static_cast<char>(c ^ (index + 1));
    }
    const std::string name = "text" + std::to_string(index);
    write(name + ".txt", text);
    documents.push_back(encryptDocument(keyFor(kCodeText), text));
    runsTogether += "('" + std::string(kTool) + "' encrypt --force --code-file code.txt " + name +
                    ".txt out.zek5 2>/dev/null; echo $? > " + name + ".status) & ";
  }
  runsTogether = "cd '" + path(".") + "' && { " + runsTogether + "wait; }";
  write("out.zek5", "the old output");
  fs::create_hard_link(path("out.zek5"), path("other-name.zek5"));
  int mixed = 0;
  int failed = 0;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    ASSERT_EQ(std::system(runsTogether.c_str()), 0);
    for (int index = 0; index < kRuns; ++index) {
      failed += read("text" + std::to_string(index) + ".status") == "0\n" ? 0 : 1;
    }
    const std::string output = read("out.zek5");
    mixed += std::find(documents.begin(), documents.end(), output) == documents.end() ? 1 : 0;
    EXPECT_TRUE(read("other-name.zek5") == output);
  }
  EXPECT_EQ(mixed, 0) << "mixed outputs in " << kTries << " tries";
  EXPECT_EQ(failed, 0) << "failed runs in " << kTries << " tries";
  EXPECT_EQ(temporaryFiles(), 0);
}

// A run stopped in the middle of its rewrite in place keeps the lock: a second run
// waits for it and then writes its own document whole; kept stopped for longer than
// 5 seconds, it makes the second run give up with exit code 9 and the output as the
// first run leaves it.
TEST_F(CryptTool, SecondRunWaitsForARewriteInPlaceAndGivesUpAfterFiveSeconds) {
  ::signal(SIGPIPE, SIG_IGN);
  const std::string longer = patterned(16 << 20);
  const std::string shorter = patterned(4 << 20).substr(1);
  write("long.txt", longer);
  write("short.txt", shorter);
  const std::string longDocument = encryptDocument(keyFor(kCodeText), longer);
  const std::string shortDocument = encryptDocument(keyFor(kCodeText), shorter);
  const std::vector<std::string> writeLong{"encrypt", "--force", "--code-file", "code.txt", "long.txt", "out.zek5"};
  write("out.zek5", "the old output");
  fs::create_hard_link(path("out.zek5"), path("other-name.zek5"));

  // Starts the long run and stops it once it has begun to copy over the output and
  // before the copy is whole; a run that got further is let go and started again.
  const auto stoppedInItsRewrite = [&]() -> std::unique_ptr<RunningTool> {
    for (int attempt = 0; attempt < 5; ++attempt) {
      write("out.zek5", "the old output");
      auto tool = std::make_unique<RunningTool>(path("."), writeLong);
      tool->closeInput();
      std::error_code error;
      while (fs::file_size(path("out.zek5"), error) == std::string("the old output").size() || error) {
      }
      tool->signal(SIGSTOP);
      if (fs::file_size(path("out.zek5")) < longDocument.size()) {
        return tool;
      }
      tool->signal(SIGCONT);
      tool->wait();
    }
    ADD_FAILURE() << "the long run was never caught in its rewrite";
    return nullptr;
  };

  {
    const auto first = stoppedInItsRewrite();
    ASSERT_TRUE(first);
    RunningTool second(path("."), {"encrypt", "--force", "--code-file", "code.txt", "short.txt", "out.zek5"});
    second.closeInput();
    // Time for the second run to reach its rewrite and find the lock taken.
    ::usleep(300000);
    first->signal(SIGCONT);
    const int firstStatus = first->wait();
    const int secondStatus = second.wait();
    EXPECT_TRUE(WIFEXITED(firstStatus) && WEXITSTATUS(firstStatus) == 0) << firstStatus;
    EXPECT_TRUE(WIFEXITED(secondStatus) && WEXITSTATUS(secondStatus) == 0) << secondStatus;
    EXPECT_TRUE(read("out.zek5") == shortDocument) << "the output is no whole document of the run that waited";
  }
  {
    const auto first = stoppedInItsRewrite();
    ASSERT_TRUE(first);
    const ToolRun second = run("encrypt --force --code-file code.txt short.txt out.zek5");
    EXPECT_EQ(second.exitCode, 9);
    EXPECT_NE(second.err.find("Cannot write file \"out.zek5\". Another program has been writing to it for more "
                              "than 5 seconds; try again later"),
              std::string::npos)
        << second.err;
    first->signal(SIGCONT);
    const int firstStatus = first->wait();
    EXPECT_TRUE(WIFEXITED(firstStatus) && WEXITSTATUS(firstStatus) == 0) << firstStatus;
    EXPECT_TRUE(read("out.zek5") == longDocument);
  }
  EXPECT_TRUE(read("other-name.zek5") == read("out.zek5"));
  EXPECT_EQ(temporaryFiles(), 0);
}

TEST_F(CryptTool, CodeFileIsReadAsTheCodeWindowReadsIt) {
  // 6000 short lines: with each line end turned into CR LF, the 13000-character cut
  // falls after 4334 code characters; taken raw, it would fall after 6500.
  std::string lines;
  for (std::size_t i = 0; i < 6000; ++i) {
    lines += static_cast<char>('a' + i % 26);
    lines += '\n';
  }
  std::string crLines = lines;
  for (char& c : crLines) {
    c = c == '\n' ? '\r' : c;
  }
  std::string crLfLines;
  for (const char c : lines) {
    crLfLines += c == '\n' ? std::string("\r\n") : std::string(1, c);
  }
  write("lf-code.txt", lines);
  write("cr-code.txt", crLines);
  write("crlf-code.txt", crLfLines);
  write("doc.txt", "A document.");
  const std::string expected = encryptDocument(deriveKeyDigits(crLfLines).key, "A document.");
  ASSERT_NE(expected, encryptDocument(deriveKeyDigits(lines).key, "A document."));

  for (const char* codeFile : {"lf-code.txt", "cr-code.txt", "crlf-code.txt"}) {
    SCOPED_TRACE(codeFile);
    EXPECT_EQ(run(std::string("encrypt --force --code-file ") + codeFile + " doc.txt doc.zek5").exitCode, 0);
    EXPECT_TRUE(read("doc.zek5") == expected);
  }
  // The code may come from standard input when the document does not.
  EXPECT_EQ(run("encrypt --force --code-file - doc.txt doc.zek5", "cat crlf-code.txt |").exitCode, 0);
  EXPECT_TRUE(read("doc.zek5") == expected);
}

TEST_F(CryptTool, MessagesFollowTheTerminalsEncoding) {
  write("doc.txt", "plain");
  const ToolRun utf8 = run("check --code-file code.txt doc.txt", {}, "C.UTF-8");
  EXPECT_NE(utf8.err.find("Этот файл не зашифрован"), std::string::npos);
  const ToolRun ascii = run("check --code-file code.txt doc.txt", {}, "C");
  EXPECT_EQ(ascii.exitCode, 4);
  EXPECT_FALSE(ascii.err.empty());
  for (const char c : ascii.err) {
    EXPECT_LT(static_cast<unsigned char>(c), 0x80);
  }
}

TEST_F(CryptTool, HelpAndVersion) {
  const ToolRun help = run("--help");
  EXPECT_EQ(help.exitCode, 0);
  for (const char* part : {"encrypt", "decrypt", "check", "--code-file", "--force", "0  готово", "8  ", "9  ",
                           "--format", "10  ", "15  ", "16  "}) {
    EXPECT_NE(help.out.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(run("decrypt --help").out, help.out);
  const ToolRun version = run("--version");
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, std::string("scrivlet-crypt ") + SCRIVLET_VERSION + "\n");
}

// ".zeks" files. Most are made by the tool with the least key cost; reading takes the
// cost from the header, so the real tool reads them back at once.

constexpr std::size_t kChunk = zeks::kDefaultChunkSize;
constexpr std::size_t kChunkOverhead = zeks::kChunkLengthSize + 17;

bool isSealed(const std::string& file) {
  return file.size() >= zeks::kMagic.size() &&
         std::equal(zeks::kMagic.begin(), zeks::kMagic.end(), file.begin(),
                    [](unsigned char magic, char byte) { return magic == static_cast<unsigned char>(byte); });
}

// A text cut into full chunks and a FINAL chunk with the rest, perhaps empty.
std::size_t sealedSizeOf(std::size_t textLength) {
  return zeks::kHeaderSize + textLength + (textLength / kChunk + 1) * kChunkOverhead;
}

// Where chunk number (counted from 1) starts: its length field.
std::size_t chunkOffset(std::size_t number) {
  return zeks::kHeaderSize + (number - 1) * (kChunk + kChunkOverhead);
}

std::uint64_t littleEndianAt(const std::string& bytes, std::size_t offset, std::size_t size) {
  std::uint64_t value = 0;
  for (std::size_t index = size; index-- > 0;) {
    value = value << 8 | static_cast<unsigned char>(bytes[offset + index]);
  }
  return value;
}

void putLittleEndianAt(std::string& bytes, std::size_t offset, std::size_t size, std::uint64_t value) {
  for (std::size_t index = 0; index < size; ++index, value >>= 8) {
    bytes[offset + index] = static_cast<char>(value & 0xFF);
  }
}

// A header changed on purpose keeps a CRC that holds, so that the reader goes past
// the CRC to the field that was changed.
std::string withFreshHeaderCrc(std::string file) {
  const auto crc = crc32(0L, reinterpret_cast<const Bytef*>(file.data()), static_cast<uInt>(zeks::offset::kCrc));
  putLittleEndianAt(file, zeks::offset::kCrc, 4, crc);
  return file;
}

TEST_F(CryptTool, SealedFilesRoundTripThroughFilesAndPipes) {
  for (const std::size_t length : {std::size_t{0}, std::size_t{1}, kChunk, 3 * kChunk, 3 * kChunk + 12345}) {
    SCOPED_TRACE(length);
    const std::string text = patterned(length);
    write("doc.txt", text);

    ASSERT_EQ(runLeastCost("encrypt --code-file code.txt doc.txt doc.zeks").exitCode, 0);
    const std::string sealed = read("doc.zeks");
    EXPECT_TRUE(isSealed(sealed));
    EXPECT_EQ(sealed.size(), sealedSizeOf(length)) << "full chunks and a FINAL chunk with the rest";
    const ToolRun piped = runLeastCost("encrypt --code-file=code.txt - -", "cat doc.txt |");
    EXPECT_EQ(piped.exitCode, 0);
    EXPECT_TRUE(isSealed(piped.out));
    EXPECT_EQ(piped.out.size(), sealedSizeOf(length));
    EXPECT_NE(piped.out.substr(0, zeks::kHeaderSize), sealed.substr(0, zeks::kHeaderSize)) << "a fresh salt";
    write("piped.zeks", piped.out);

    EXPECT_EQ(run("check --code-file code.txt doc.zeks").exitCode, 0);
    EXPECT_EQ(run("decrypt --code-file code.txt doc.zeks back.txt").exitCode, 0);
    EXPECT_TRUE(read("back.txt") == text);
    const ToolRun fromPipe = run("decrypt --code-file code.txt - -", "cat piped.zeks |");
    EXPECT_EQ(fromPipe.exitCode, 0);
    EXPECT_TRUE(fromPipe.out == text);
    const ToolRun redirected = run("decrypt --code-file code.txt - - < doc.zeks");
    EXPECT_EQ(redirected.exitCode, 0);
    EXPECT_TRUE(redirected.out == text);

    fs::remove(path("doc.zeks"));
    fs::remove(path("back.txt"));
  }
}

// The tool as installed: Argon2id at 3 passes over 256 MiB, a salt of its own for
// each file, the text marked as Windows-1251.
TEST_F(CryptTool, NewSealedFilesHaveTheDefaultCostAndTheirOwnSalt) {
  const std::string text = "Some text of a document.\r\n";
  write("doc.txt", text);
  ASSERT_EQ(run("encrypt --code-file code.txt doc.txt first.zeks").exitCode, 0);
  ASSERT_EQ(run("encrypt --code-file code.txt doc.txt second.zeks").exitCode, 0);
  const std::string first = read("first.zeks");
  const std::string second = read("second.zeks");
  ASSERT_TRUE(isSealed(first));
  EXPECT_EQ(littleEndianAt(first, zeks::offset::kPasses, 4), 3U);
  EXPECT_EQ(littleEndianAt(first, zeks::offset::kMemory, 8), std::uint64_t{256} << 20);
  EXPECT_EQ(littleEndianAt(first, zeks::offset::kChunkSize, 4), 65536U);
  EXPECT_EQ(littleEndianAt(first, zeks::offset::kEncoding, 1), 1U) << "Windows-1251";
  EXPECT_NE(first.substr(zeks::offset::kSalt, zeks::kSaltSize), second.substr(zeks::offset::kSalt, zeks::kSaltSize));
  const ToolRun back = run("decrypt --code-file code.txt first.zeks -");
  EXPECT_EQ(back.exitCode, 0) << back.err;
  EXPECT_EQ(back.out, text);
}

TEST_F(CryptTool, NewFileFormatFollowsTheOutputsNameUnlessFormatIsGiven) {
  const std::string text = "The text of a document.";
  write("doc.txt", text);
  const std::string zek5 = encryptDocument(keyFor(kCodeText), text);
  struct Case {
    std::string arguments;
    std::string output; // "-": standard output
    bool sealed;
  };
  const Case cases[] = {
      {"doc.txt out.zeks", "out.zeks", true},
      {"doc.txt out.txt", "out.txt", true},
      {"doc.txt -", "-", true},
      {"doc.txt out.zek5", "out.zek5", false},
      {"doc.txt OUT.Zek5", "OUT.Zek5", false},
      {"--format zeks doc.txt out.zek5", "out.zek5", true},
      {"--format=zek5 doc.txt out.zeks", "out.zeks", false},
      {"--format zek5 doc.txt -", "-", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ToolRun result = runLeastCost("encrypt --code-file code.txt " + c.arguments);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string written = c.output == "-" ? result.out : read(c.output);
    if (c.sealed) {
      EXPECT_TRUE(isSealed(written));
      EXPECT_EQ(written.size(), sealedSizeOf(text.size()));
    } else {
      EXPECT_TRUE(written == zek5);
    }
    if (c.output != "-") {
      fs::remove(path(c.output));
    }
  }
  // A file that changes size while it is sealed leaves no output.
  const ToolRun changing = runLeastCost("encrypt --code-file code.txt /proc/self/status out.zeks");
  EXPECT_EQ(changing.exitCode, 8);
  EXPECT_NE(changing.err.find("Файл изменил размер во время чтения."), std::string::npos) << changing.err;
  EXPECT_FALSE(exists("out.zeks"));
}

// decrypt and check go by what a file holds, whatever its name says.
TEST_F(CryptTool, DecryptAndCheckTellTheFormatByTheFirstBytes) {
  const std::string text = "The text of a document.";
  write("doc.txt", text);
  ASSERT_EQ(runLeastCost("encrypt --code-file code.txt doc.txt sealed-named.zek5 --format zeks").exitCode, 0);
  write("old-named.zeks", encryptDocument(keyFor(kCodeText), text));
  write("plain.zeks", "A plain text under a sealed name, long enough to be no short document.");
  for (const char* name : {"sealed-named.zek5", "old-named.zeks"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(run(std::string("check --code-file code.txt ") + name).exitCode, 0);
    const ToolRun back = run(std::string("decrypt --code-file code.txt ") + name + " -");
    EXPECT_EQ(back.exitCode, 0) << back.err;
    EXPECT_EQ(back.out, text);
  }
  for (const char* command : {"check --code-file code.txt plain.zeks", "decrypt --code-file code.txt plain.zeks -"}) {
    SCOPED_TRACE(command);
    const ToolRun refused = run(command);
    EXPECT_EQ(refused.exitCode, 4);
    EXPECT_NE(refused.err.find("Этот файл не зашифрован"), std::string::npos) << refused.err;
    EXPECT_TRUE(refused.out.empty());
  }
}

// Every refusal of a ".zeks" file has its sentence and exit code; a decrypt into a
// file creates or changes nothing, and one to standard output gives out the text of
// the chunks that checked before the refusal and nothing else.
TEST_F(CryptTool, SealedFileRefusalsHaveTheirOwnExitCodesAndLeaveTheOutputAlone) {
  const std::string text = patterned(3 * kChunk + 500); // 3 full chunks and a FINAL one
  write("doc.txt", text);
  ASSERT_EQ(runLeastCost("encrypt --code-file code.txt doc.txt good.zeks").exitCode, 0);
  const std::string good = read("good.zeks");
  ASSERT_EQ(good.size(), sealedSizeOf(text.size()));

  std::string headerChanged = good;
  headerChanged[zeks::offset::kSalt] ^= 0x01;
  std::string bitFlipped = good;
  bitFlipped[chunkOffset(3) + zeks::kChunkLengthSize + 100] ^= 0x10;
  std::string lengthChanged = good;
  putLittleEndianAt(lengthChanged, chunkOffset(2), 4, kChunk + kChunkOverhead);
  std::string newer = good;
  newer[zeks::offset::kVersion] = 2;
  std::string overCaps = good;
  putLittleEndianAt(overCaps, zeks::offset::kMemory, 8, std::uint64_t{2} << 30);

  struct Case {
    const char* name;
    std::string file;
    const char* codeFile;
    int exitCode;
    std::string sentence;
    std::size_t chunksGivenOut; // to standard output, before the refusal
  };
  const Case cases[] = {
      {"header byte changed", headerChanged, "code.txt", 10, "Заголовок файла повреждён", 0},
      {"newer version", withFreshHeaderCrc(newer), "code.txt", 14, "более новой версией", 0},
      {"memory over the caps", withFreshHeaderCrc(overCaps), "code.txt", 15, "больше памяти или проходов", 0},
      {"wrong code", good, "other-code.txt", 5, "С этим кодом файл не дешифруется", 0},
      {"bit of the third chunk flipped", bitFlipped, "code.txt", 11,
       "блок 3 (с байта " + std::to_string(chunkOffset(3)) + ")", 2},
      {"length of the second chunk changed", lengthChanged, "code.txt", 11,
       "блок 2 (с байта " + std::to_string(chunkOffset(2)) + ")", 1},
      {"cut within the FINAL chunk", good.substr(0, good.size() - 10), "code.txt", 12, "Файл обрезан", 3},
      {"FINAL chunk missing", good.substr(0, chunkOffset(4)), "code.txt", 12, "Файл обрезан", 3},
      {"bytes after the FINAL chunk", good + "x", "code.txt", 13, "лишние байты", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write("in.zeks", c.file);
    write("target.txt", "precious");
    const std::string code = std::string(" --code-file ") + c.codeFile + " ";

    const ToolRun checked = run("check" + code + "in.zeks");
    EXPECT_EQ(checked.exitCode, c.exitCode);
    EXPECT_NE(checked.err.find(c.sentence), std::string::npos) << checked.err;

    const ToolRun fresh = run("decrypt" + code + "in.zeks out.txt");
    EXPECT_EQ(fresh.exitCode, c.exitCode);
    EXPECT_NE(fresh.err.find(c.sentence), std::string::npos) << fresh.err;
    EXPECT_FALSE(exists("out.txt"));

    EXPECT_EQ(run("decrypt --force" + code + "in.zeks target.txt").exitCode, c.exitCode);
    EXPECT_EQ(read("target.txt"), "precious");

    const ToolRun shown = run("decrypt" + code + "in.zeks -");
    EXPECT_EQ(shown.exitCode, c.exitCode);
    EXPECT_TRUE(shown.out == text.substr(0, c.chunksGivenOut * kChunk))
        << shown.out.size() << " bytes given out, " << c.chunksGivenOut * kChunk << " checked";
    EXPECT_EQ(temporaryFiles(), 0);
  }
}

// Argon2id takes the memory a header names at once; where the system gives less (a
// limit on the process's address space here), the tool says so and leaves no output.
TEST_F(CryptTool, KeyWithoutEnoughMemoryIsAClearRefusal) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizers' runtime reserves more address space than the limit";
#endif
  write("doc.txt", "The text of a document.");
  ASSERT_EQ(runLeastCost("encrypt --code-file code.txt doc.txt cheap.zeks").exitCode, 0);
  std::string costly = read("cheap.zeks");
  putLittleEndianAt(costly, zeks::offset::kMemory, 8, std::uint64_t{512} << 20);
  write("costly.zeks", withFreshHeaderCrc(costly));
  const std::string limit = "ulimit -v 200000 &&";
  for (const char* arguments :
       {"encrypt --code-file code.txt doc.txt out.zeks", "decrypt --code-file code.txt costly.zeks out.txt"}) {
    SCOPED_TRACE(arguments);
    const ToolRun result = run(arguments, limit);
    EXPECT_EQ(result.exitCode, 16);
    EXPECT_NE(result.err.find("Не хватает памяти для вычисления ключа"), std::string::npos) << result.err;
    EXPECT_FALSE(exists("out.zeks"));
    EXPECT_FALSE(exists("out.txt"));
  }
}

TEST(TerminalText, SentencesInOtherEncodings) {
  struct Case {
    std::string codeset;
    std::string expected;
  };
  const std::string sentence = "Нет кода";
  const Case cases[] = {
      {"UTF-8", sentence},
      {"CP1251", cp1251FromUtf8(sentence)},
      {"KOI8-R", "\xEE\xC5\xD4 \xCB\xCF\xC4\xC1"},
      {"no-such-codeset", sentence},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cli::textForCodeset(sentence, c.codeset), c.expected) << c.codeset;
  }
  const std::string latin = cli::textForCodeset("Код ☃ x", "ISO-8859-1");
  EXPECT_EQ(latin.back(), 'x');
  for (const char c : latin) {
    EXPECT_NE(c, '\0');
  }
}

} // namespace
} // namespace scrivlet
