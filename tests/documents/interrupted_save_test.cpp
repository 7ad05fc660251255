// Saves killed at any instant. A child process saves a document of a few megabytes
// over an older version, through the program's own writer (save_child) or through
// scrivlet-crypt, and is sent a signal at a random instant of the save. Afterwards the
// target holds exactly the old bytes or exactly the new ones, never a mixture or a
// shortened file; the only debris a process killed outright may leave is one
// temporary file beside the target.

#include "documents/save_documents.h"
#include "encryption/document_crypt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace scrivlet::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

enum class Saver { PlainWriter, EncryptedWriter, CryptTool };

const char* nameOf(Saver saver) {
  switch (saver) {
  case Saver::PlainWriter:
    return "plain save";
  case Saver::EncryptedWriter:
    return "encrypted save";
  case Saver::CryptTool:
    return "scrivlet-crypt";
  }
  return "";
}

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

void writeBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

/// A running child; its standard output is a pipe the test reads.
struct Child {
  pid_t pid = -1;
  int output = -1;
};

/// Starts a program with the default action for every signal the test sends, also
/// when the test itself was started with some of them ignored.
Child start(const std::vector<std::string>& arguments) {
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "no pipe";
    return {};
  }
  std::vector<char*> argv;
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    for (const int signal : {SIGINT, SIGTERM}) {
      std::signal(signal, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    ::dup2(pipeEnds[1], STDOUT_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  return {pid, pipeEnds[0]};
}

/// Waits for a child and returns its wait status.
int finish(Child& child) {
  int status = 0;
  while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
  }
  ::close(child.output);
  child = {};
  return status;
}

/// The single byte save_child writes when its save begins.
bool waitForSaveStart(const Child& child) {
  char byte = 0;
  ssize_t got = 0;
  do {
    got = ::read(child.output, &byte, 1);
  } while (got < 0 && errno == EINTR);
  return got == 1;
}

struct Tally {
  int trials = 0;
  int oldBytes = 0;
  int newBytes = 0;
  int temporaryFilesLeft = 0;
};

class InterruptedSaveTest : public ::testing::Test {
protected:
  void SetUp() override {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/scrivlet-save-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_folder = pattern;
    m_documents = m_folder / "documents";
    fs::create_directory(m_documents);
    writeBytes(m_folder / "code.txt", kSaveTestCodeText);
    for (int version = 0; version < 2; ++version) {
      m_texts[version] = saveTestDocument(version);
      writeBytes(m_folder / ("text" + std::to_string(version) + ".txt"), m_texts[version]);
    }
  }

  void TearDown() override { fs::remove_all(m_folder); }

  void useSaver(Saver saver) {
    // The previous saver's target would count as debris of the next.
    if (!m_target.empty()) {
      fs::remove(m_target);
    }
    m_saver = saver;
    m_target = m_documents / (saver == Saver::PlainWriter ? "document.txt" : "document.zek5");
    for (int version = 0; version < 2; ++version) {
      m_expected[version] =
          saver == Saver::PlainWriter ? m_texts[version] : encryptDocument(saveTestKey(), m_texts[version]);
    }
    writeBytes(m_target, m_expected[0]);
    m_current = 0;
  }

  Child startSave(int version) const {
    if (m_saver == Saver::CryptTool) {
      return start({SCRIVLET_CRYPT_PATH, "encrypt", "--code-file", (m_folder / "code.txt").string(), "--force",
                    (m_folder / ("text" + std::to_string(version) + ".txt")).string(), m_target.string()});
    }
    Child child = start({SCRIVLET_SAVE_CHILD_PATH, m_saver == Saver::PlainWriter ? "plain" : "encrypted",
                         m_target.string(), std::to_string(version)});
    EXPECT_TRUE(waitForSaveStart(child)) << "the child ended before its save began";
    return child;
  }

  /// An uninterrupted save, to learn how long one takes.
  Clock::duration timeOneSave() {
    const auto started = Clock::now();
    Child child = startSave(1 - m_current);
    const int status = finish(child);
    const auto duration = Clock::now() - started;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << nameOf(m_saver) << " failed: status " << status;
    EXPECT_TRUE(readBytes(m_target) == m_expected[1 - m_current]) << "an uninterrupted save wrote other bytes";
    m_current = 1 - m_current;
    return duration;
  }

  /// Everything in the target's folder other than the target: the debris of a save.
  std::vector<fs::path> debris() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(m_documents)) {
      if (entry.path() != m_target) {
        found.push_back(entry.path());
      }
    }
    return found;
  }

  /// Saves the other version, sends the signal after the delay, and checks the
  /// target and the folder. Temporary files left behind are removed.
  void interruptOneSave(int signal, Clock::duration delay, std::size_t debrisAllowed, Tally& tally) {
    const int newVersion = 1 - m_current;
    Child child = startSave(newVersion);
    std::this_thread::sleep_for(delay);
    ::kill(child.pid, signal);
    finish(child);

    ++tally.trials;
    const std::string bytes = readBytes(m_target);
    if (bytes == m_expected[newVersion]) {
      ++tally.newBytes;
      m_current = newVersion;
    } else if (bytes == m_expected[1 - newVersion]) {
      ++tally.oldBytes;
    } else {
      ADD_FAILURE() << "after " << std::chrono::duration_cast<std::chrono::microseconds>(delay).count()
                    << " us the target holds " << bytes.size() << " bytes, neither the old "
                    << m_expected[1 - newVersion].size() << " nor the new " << m_expected[newVersion].size();
      writeBytes(m_target, m_expected[m_current]);
    }
    const std::vector<fs::path> left = debris();
    std::string names;
    for (const fs::path& path : left) {
      names += " " + path.filename().string();
    }
    EXPECT_LE(left.size(), debrisAllowed) << "debris after signal " << signal << ":" << names;
    for (const fs::path& path : left) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << path << " is not a regular file";
      ++tally.temporaryFilesLeft;
      fs::remove(path);
    }
  }

  /// Interrupts many saves at random instants from the start of a save to a little
  /// after an uninterrupted one would end. When both outcomes are wanted, the trials
  /// go on (up to four times as many) until some saves ended before and some after
  /// the new file took the target's place: on a loaded machine one save may take
  /// much longer than the ones timed, and the instants drawn may all miss its end.
  Tally interruptSaves(int signal, int trials, std::size_t debrisAllowed, bool untilBothOutcomes = false) {
    Clock::duration saveDuration{};
    for (int timing = 0; timing < 3; ++timing) {
      saveDuration = std::max(saveDuration, timeOneSave());
    }
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("random seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const auto longest = std::chrono::duration_cast<std::chrono::microseconds>(saveDuration * 11 / 10);
    std::uniform_int_distribution<long> instant(0, longest.count());
    Tally tally;
    const auto wantsMore = [&] {
      if (tally.trials < trials) {
        return true;
      }
      return untilBothOutcomes && (tally.oldBytes == 0 || tally.newBytes == 0) && tally.trials < 4 * trials;
    };
    while (wantsMore() && !HasFailure()) {
      interruptOneSave(signal, std::chrono::microseconds(instant(random)), debrisAllowed, tally);
    }
    std::cout << nameOf(m_saver) << ", signal " << signal << ": " << tally.trials << " trials over "
              << longest.count() / 1000 << " ms, " << tally.oldBytes << " left the old bytes, " << tally.newBytes
              << " the new, " << tally.temporaryFilesLeft << " a temporary file\n";
    return tally;
  }

  fs::path m_folder;
  fs::path m_documents;
  fs::path m_target;
  std::string m_texts[2];
  std::string m_expected[2];
  Saver m_saver = Saver::PlainWriter;
  int m_current = 0;
};

struct InterruptionCase {
  Saver saver;
  int signal;
  int trials;
};

// A process killed outright cannot clean up: its unnamed file vanishes with it, but
// a kill between the link that names the new file and the rename over the target
// leaves that one temporary file. The program's own writer does not catch SIGINT or
// SIGTERM either, so for it they are like SIGKILL.
constexpr InterruptionCase kInterruptions[] = {
    {Saver::PlainWriter, SIGKILL, 30},     {Saver::EncryptedWriter, SIGKILL, 30}, {Saver::CryptTool, SIGKILL, 30},
    {Saver::PlainWriter, SIGTERM, 10},     {Saver::EncryptedWriter, SIGTERM, 10},
    {Saver::PlainWriter, SIGINT, 10},      {Saver::EncryptedWriter, SIGINT, 10},
};

TEST_F(InterruptedSaveTest, TargetHoldsOldOrNewBytesAndAtMostOneTemporaryFile) {
  for (const InterruptionCase& interruption : kInterruptions) {
    SCOPED_TRACE(std::string(nameOf(interruption.saver)) + ", signal " + std::to_string(interruption.signal));
    useSaver(interruption.saver);
    const bool wantsBothOutcomes = interruption.trials >= 30;
    const Tally tally = interruptSaves(interruption.signal, interruption.trials, 1, wantsBothOutcomes);
    if (wantsBothOutcomes) {
      // Killed that often over the whole save, some saves end before and some after
      // the new file takes the target's place; otherwise the instants missed the save.
      EXPECT_GT(tally.oldBytes, 0);
      EXPECT_GT(tally.newBytes, 0);
    }
  }
}

// scrivlet-crypt removes its temporary file when it is interrupted by SIGINT or
// SIGTERM.
TEST_F(InterruptedSaveTest, CryptToolLeavesNoTemporaryFileAfterSigintOrSigterm) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE("signal " + std::to_string(signal));
    useSaver(Saver::CryptTool);
    interruptSaves(signal, 20, 0);
  }
}

} // namespace
} // namespace scrivlet::testing
