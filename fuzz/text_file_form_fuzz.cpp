// Fuzzes the text-file form: arbitrary file bytes go into the text area as the text
// open puts them there, and come out as the text save writes them. The bytes must
// come back identical except for line ends: CR LF, a lone CR and a lone LF each
// become CR LF. The text area's line count must agree with the count the open
// commands check a file's size by.
//
// The text area converts a text a slice of 2^20 characters at a time, and a CR LF
// split between two slices is still one line end. Inputs never reach that far, so
// one in 1024 (by a hash of the input) goes in after lines of padding that end a few
// characters before the first slice does; the others go in alone, since a megabyte
// of text costs some hundred times a short one (more as one long line).
//
// One text area serves every input (building a window per input would cost more
// than the text); it runs on Qt's offscreen platform. Most of the time of a short
// input goes to the text area's slice buffer of 2 MiB, whose memory the address
// sanitizer poisons on every allocation and release.

#include "platform/text_file_form.h"
#include "platform/memo.h"

#include <QApplication>

#include <cstdint>
#include <cstdlib>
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

constexpr std::size_t kSliceLength = std::size_t{1} << 20;

// Lines of padding that end `before` characters short of the first slice's end; a
// slice counts characters, in which CR LF is one.
std::string paddingBefore(std::size_t before) {
  constexpr std::size_t kLineLength = 62;
  std::string padding;
  padding.reserve(kSliceLength + kSliceLength / kLineLength);
  std::size_t characters = 0;
  while (characters + kLineLength + 1 <= kSliceLength - before) {
    padding.append(kLineLength, 'x');
    padding += "\r\n";
    characters += kLineLength + 1;
  }
  padding.append(kSliceLength - before - characters, 'y');
  return padding;
}

bool endsWithLineEnd(std::string_view bytes) {
  return !bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r');
}

int programArgumentCount = 1;
char programName[] = "text_file_form_fuzz";
char* programArguments[] = {programName, nullptr};

scrivlet::Memo* textArea = nullptr;

} // namespace

// The application and the text area live for the whole run. A first text of every
// byte loads the fonts and fills Qt's caches for every character before the fuzzer
// starts counting allocations per input: memory still held after an input makes it
// scan the whole heap for leaks, which took most of every run.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  new QApplication(programArgumentCount, programArguments);
  textArea = new scrivlet::Memo;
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
  std::string padded;
  if (hash % 1024 == 0) {
    padded = paddingBefore(1 + (hash >> 8) % 8) + std::string(input);
  }
  const std::string_view bytes = padded.empty() ? input : std::string_view(padded);
  scrivlet::Memo& memo = *textArea;
  memo.setText(bytes);
  check(memo.text() == withCrLfLineEnds(bytes));
  check(memo.isEmpty() == bytes.empty());
  const std::size_t lines = scrivlet::countTextLines(bytes) - (bytes.empty() || endsWithLineEnd(bytes) ? 1 : 0);
  check(static_cast<std::size_t>(memo.lineCount()) == lines);
  check(!memo.isModified());
  return 0;
}
