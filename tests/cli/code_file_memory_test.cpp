// scrivlet-crypt's code-text file: once the key is derived, no copy of the file's
// text is left in the tool's memory. The tool runs in this process, and the test
// scans the process's own memory afterwards.

#include "cli/crypt_tool.h"

#include "../support/process_memory_scan.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace scrivlet::testing {
namespace {

namespace fs = std::filesystem;
using memory_scan::Pattern;
using memory_scan::ScanArea;

class CodeFileMemory : public ::testing::Test {
protected:
  void SetUp() override {
    if (const char* const reason = memory_scan::reasonToSkip(area)) {
      GTEST_SKIP() << reason;
    }
    std::string pattern = (fs::temp_directory_path() / "scrivlet-code-memory-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_folder = pattern;
  }
  void TearDown() override {
    if (!m_folder.empty()) {
      fs::remove_all(m_folder);
    }
  }

  // Writes the bytes straight from the scan area, so no stream buffer holds a copy.
  std::string writeFile(const std::string& name, std::string_view bytes) const {
    const std::string path = (m_folder / name).string();
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_GE(descriptor, 0);
    EXPECT_EQ(::write(descriptor, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(descriptor);
    return path;
  }

  ScanArea area;
  fs::path m_folder;
};

TEST_F(CodeFileMemory, NoCopyOfTheCodeTextIsLeftOnceTheKeyIsDerived) {
  constexpr std::size_t kLineLength = 40;
  const std::string_view codeText = memory_scan::writeRandomCodeText(area.takeRoom(2 * kLineLength + 2), kLineLength);
  const std::string codeFile = writeFile("code.txt", codeText);
  const std::string input = writeFile("plain.txt", "Not an encrypted document.");
  // The second line: the first bytes of a released buffer hold the allocator's links.
  const std::vector<Pattern> patterns = {
      Pattern(reinterpret_cast<const unsigned char*>(codeText.data()) + kLineLength + 2, kLineLength)};

  std::vector<std::string> arguments = {"check", "--code-file", codeFile, input};
  std::vector<char*> argumentPointers;
  for (std::string& argument : arguments) {
    argumentPointers.push_back(argument.data());
  }
  EXPECT_EQ(cli::runCryptTool(argumentPointers), cli::ExitCode::NotEncrypted);
  EXPECT_EQ(area.countInProcessMemory(patterns)[0], 0U) << "copies of the code text's second line";
}

// A ".zeks" file keeps the code text until the header names the key's salt and cost;
// once the commands end, no copy of it is left either.
TEST_F(CodeFileMemory, NoCopyOfTheCodeTextIsLeftAfterASealedFile) {
  constexpr std::size_t kLineLength = 40;
  const std::string_view codeText = memory_scan::writeRandomCodeText(area.takeRoom(2 * kLineLength + 2), kLineLength);
  const std::string codeFile = writeFile("code.txt", codeText);
  const std::string input = writeFile("plain.txt", "A document to seal.");
  const std::string sealed = (m_folder / "sealed.zeks").string();
  const std::string output = (m_folder / "back.txt").string();
  const std::vector<Pattern> patterns = {
      Pattern(reinterpret_cast<const unsigned char*>(codeText.data()) + kLineLength + 2, kLineLength)};

  const std::vector<std::vector<std::string>> commands = {
      {"encrypt", "--code-file", codeFile, input, sealed},
      {"check", "--code-file", codeFile, sealed},
      {"decrypt", "--code-file", codeFile, sealed, output},
  };
  for (std::vector<std::string> arguments : commands) {
    std::vector<char*> argumentPointers;
    for (std::string& argument : arguments) {
      argumentPointers.push_back(argument.data());
    }
    EXPECT_EQ(cli::runCryptTool(argumentPointers, ZeksKdfParameters{1, 8192}), cli::ExitCode::Done) << arguments[0];
  }
  EXPECT_EQ(area.countInProcessMemory(patterns)[0], 0U) << "copies of the code text's second line";
}

} // namespace
} // namespace scrivlet::testing
