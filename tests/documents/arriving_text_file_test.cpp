#include "documents/arriving_text_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace scrivlet {
namespace {

/// A file of its own in a fresh temporary folder, removed with the folder.
class ScratchFile {
public:
  ScratchFile() {
    std::string folder = (std::filesystem::temp_directory_path() / "scrivlet-arriving-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
      throw std::runtime_error("no temporary folder");
    }
    m_folder = folder;
  }
  ~ScratchFile() { std::filesystem::remove_all(m_folder); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  std::string path() const { return (m_folder / "document.txt").string(); }
  void append(const std::string& bytes) const {
    std::ofstream(path(), std::ios::binary | std::ios::app) << bytes;
  }

private:
  std::filesystem::path m_folder;
};

std::string linesOf(std::size_t bytes, std::string_view lineEnd) {
  std::string text;
  while (text.size() < bytes) {
    text += "Съешь же ещё этих мягких французских булок, да выпей чаю.";
    text += lineEnd;
  }
  return text;
}

TEST(ArrivingTextFile, AFileThatGrowsWhileItIsReadEndsInTheFormatOfAllItsBytes) {
  // UTF-8 well past the head, so that the format follows the parts on its thread;
  // then more lines with another line end than the first, enough to outnumber them.
  const std::string first = linesOf(std::size_t{12} << 20, "\n");
  const std::string more = linesOf(std::size_t{14} << 20, "\r\n");
  const ScratchFile file;
  file.append(first);
  ArrivingTextFile arriving(std::make_unique<TextFileReader>(file.path()), std::nullopt);
  EXPECT_EQ(arriving.headFormat(), (TextFileFormat{TextEncoding::Utf8, false, LineBreak::Lf}));
  while (arriving.arrived().size() < first.size() / 2) {
    arriving.readMore(std::chrono::steady_clock::duration::zero());
  }
  // The bytes read so far must move to larger room for the rest.
  file.append(more);
  for (int slice = 0; !arriving.isComplete() && slice < 100000; ++slice) {
    arriving.readMore(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(arriving.isComplete());
  EXPECT_FALSE(arriving.hasFailed());
  EXPECT_EQ(arriving.wholeFormat(), readTextFileInFirstOf(first + more, {}).format);
  EXPECT_EQ(arriving.wholeFormat().lineBreak, LineBreak::CrLf);
  EXPECT_TRUE(arriving.takeBytes() == first + more);
}

} // namespace
} // namespace scrivlet
