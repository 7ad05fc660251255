// The program against an independent reader and writer of ".zeks" in Python with
// PyNaCl (zeks_reference.py), written from doc/zeks-format.md alone: each side reads
// what the other wrote, so the document and the program cannot drift apart.

#include "encryption/zeks_stream.h"

#include "platform/code_page.h"
#include "zeks_test_support.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace scrivlet {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened comes back as an empty string, not an error, so a missing result
// shows up only where its bytes are compared.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void writeFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct ZeksReference : ::testing::Test {
  // The process id keeps test processes running at the same time out of each other's folder.
  fs::path folder = fs::temp_directory_path() / ("zeks-reference-" + std::to_string(::getpid()));
  // Windows-1251 letters and line breaks, over several chunks of 64 bytes.
  std::string text = cp1251FromUtf8("Съешь же ещё этих мягких французских булок, да выпей чаю.\r\n") +
                     testing::sampleText(250);

  void SetUp() override {
    fs::create_directories(folder);
    // The script gets the code as a file path; these are the same bytes that zeksFileOf and
    // readZeksFile use by default.
    writeFile(folder / "code.txt", testing::kZeksCodeText);
  }
  void TearDown() override { fs::remove_all(folder); }

  struct Run {
    // Stays -1 when no pipe could be made, and is -1 too when a signal ended the script.
    int status = -1;
    std::string output;
  };
  // Runs the reference with its arguments as they are, no shell between, and takes
  // what it prints.
  Run runReference(const std::vector<std::string>& arguments) const {
    std::vector<std::string> command = {SCRIVLET_PYTHON3, ZEKS_REFERENCE_SCRIPT};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // These pointers lead into the strings of command, which must not change or go away before
    // execv; the null added last ends the list.
    std::vector<char*> argv;
    for (std::string& argument : command) {
      argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    int output[2];
    Run run;
    if (::pipe(output) != 0) {
      return run;
    }
    const pid_t child = ::fork();
    // The child sends both output streams into the pipe. If execv fails, _exit reports 127 without
    // running the exit handlers and buffer flushes copied from the test process.
    if (child == 0) {
      ::dup2(output[1], STDOUT_FILENO);
      ::dup2(output[1], STDERR_FILENO);
      ::close(output[0]);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(output[1]);
    char buffer[256];
    // The parent has closed its own write end, or this loop would never see the end of the output.
    // Reading comes before waitpid because a child facing a full pipe would block and never exit.
    for (ssize_t count; (count = ::read(output[0], buffer, sizeof buffer)) > 0;) {
      run.output.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(output[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }
  std::string pathOf(const char* name) const { return (folder / name).string(); }
};

TEST_F(ZeksReference, DecodesWhatWeWrite) {
  writeFile(folder / "ours.zeks", testing::zeksFileOf(text, 64, 1000, TextEncoding::Koi8R));
  const Run run = runReference({"decode", pathOf("ours.zeks"), pathOf("code.txt"), pathOf("out.txt")});
  ASSERT_EQ(run.status, 0) << run.output;
  // The match is exact and covers stderr, so even a stray warning from Python fails it.
  EXPECT_EQ(run.output, "3\n");
  EXPECT_EQ(readFile(folder / "out.txt"), text);

  // The reference refuses damage too, so its success above means something.
  std::string damaged = testing::zeksFileOf(text, 64);
  // Chunk 1 holds 64 bytes of text and 17 of tag besides its length, so byte 70 after the header
  // falls inside it.
  damaged[zeks::kHeaderSize + 70] = static_cast<char>(damaged[zeks::kHeaderSize + 70] ^ 4);
  writeFile(folder / "damaged.zeks", damaged);
  const Run refused = runReference({"decode", pathOf("damaged.zeks"), pathOf("code.txt"), pathOf("no.txt")});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.output, "damaged chunk 1 at 104\n");
}

TEST_F(ZeksReference, WeReadWhatItWrites) {
  writeFile(folder / "text.txt", text);
  // Passes and memory repeat kCheapKdf, which the header check below relies on. The 309 bytes of
  // text need seven chunks of 50.
  const Run run = runReference({"encode", pathOf("text.txt"), pathOf("code.txt"), pathOf("its.zeks"), "--passes", "1",
                                "--memory", "8192", "--chunk-size", "50", "--encoding", "2"});
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string file = readFile(folder / "its.zeks");
  // The source keeps a reference to file, which must outlive the reader. This reader takes only
  // the header; readZeksFile starts again from the first byte.
  ZeksReader reader(testing::sourceOf(file));
  ASSERT_EQ(reader.readHeader(), ZeksRead::Good);
  EXPECT_EQ(reader.header().encoding, TextEncoding::Utf8);
  EXPECT_EQ(reader.header().chunkSize, 50U);
  EXPECT_EQ(reader.header().kdf, testing::kCheapKdf);
  const auto back = testing::readZeksFile(file);
  EXPECT_EQ(back.failure, ZeksFailure{});
  // The bytes are Windows-1251 though the header states UTF-8: the stated encoding must not alter
  // what is released.
  EXPECT_EQ(back.released, text);
}

} // namespace
} // namespace scrivlet
