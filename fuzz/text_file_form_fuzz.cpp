// Fuzzes the text-file form: arbitrary file bytes go into the text area as the text
// open puts them there, and come out as the text save writes them. The bytes must
// come back identical except for line ends: CR LF, a lone CR and a lone LF each
// become CR LF. The text area's line count must agree with the count the open
// commands check a file's size by.
//
// The text area takes a document's bytes at once and, while it is opened, finds its
// lines a slice at a time; a CR LF split between two slices is still one line end.
// One input in eight (by a hash of the input) goes in through such an open with
// slices of a few bytes, so that slices end all through it; the others go in at once.
//
// One text area serves every input (building a window per input would cost more
// than the text); it runs on Qt's offscreen platform.

#include "bufferview/buffer_text_view.h"
#include "platform/text_file_form.h"

#include <QApplication>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace {

void check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

// The bytes with every line end written as CR LF.
std::string withCrLfLineEnds(std::string_view bytes) {
  std::string result;
  result.reserve(bytes.size() + bytes.size() / 8);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' || bytes[i] == '\n') {
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
        ++i;
      }
      result += "\r\n";
      continue;
    }
    result += bytes[i];
  }
  return result;
}

// FNV-1a.
std::uint32_t hashOf(std::string_view bytes) {
  std::uint32_t hash = 2166136261U;
  for (const char byte : bytes) {
    hash = (hash ^ static_cast<unsigned char>(byte)) * 16777619U;
  }
  return hash;
}

// Opens the bytes as a document open does, their lines found in slices of at most
// sliceBytes bytes each.
void loadInSlices(scrivlet::BufferTextView& view, std::string_view bytes, std::size_t sliceBytes) {
  view.limitLoadSlices(sliceBytes);
  const std::unique_ptr<scrivlet::TextLoader> loader = view.beginLoad(std::string(bytes), scrivlet::TextFileFormat{});
  while (!loader->isComplete()) {
    loader->loadNextSlice(std::chrono::steady_clock::duration::max());
  }
}

bool endsWithLineEnd(std::string_view bytes) {
  return !bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r');
}

int programArgumentCount = 1;
char programName[] = "text_file_form_fuzz";
char* programArguments[] = {programName, nullptr};

scrivlet::BufferTextView* textArea = nullptr;

} // namespace

// The application and the text area live for the whole run. A first text of every
// byte loads the fonts and fills Qt's caches for every character before the fuzzer
// starts counting allocations per input: memory still held after an input makes it
// scan the whole heap for leaks, which took most of every run.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  new QApplication(programArgumentCount, programArguments);
  textArea = new scrivlet::BufferTextView;
  std::string everyByte;
  for (int byte = 0; byte < 256; ++byte) {
    everyByte += static_cast<char>(byte);
  }
  textArea->setText(everyByte + "\r\n" + everyByte);
  (void)textArea->text();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::uint32_t hash = hashOf(input);
  scrivlet::BufferTextView& view = *textArea;
  if (hash % 8 == 0) {
    loadInSlices(view, input, 1 + (hash >> 8) % 16);
  } else {
    view.setText(input);
  }
  const std::string written = withCrLfLineEnds(input);
  check(view.text() == written);
  check(view.fileBytes() == written);
  check(view.isEmpty() == input.empty());
  const std::size_t lines = scrivlet::countTextLines(input) - (input.empty() || endsWithLineEnd(input) ? 1 : 0);
  check(static_cast<std::size_t>(view.lineCount()) == lines);
  check(!view.isModified());
  return 0;
}
