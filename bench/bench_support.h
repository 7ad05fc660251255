#pragma once

// What the document benchmarks share: a dialog host that fails on any dialog, the
// document size (SCRIVLET_BENCH_MIB, 50 by default) and 1251 texts of two shapes.

#include "platform/code_page.h"
#include "platform/dialogs.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace scrivlet::bench {

/// Any dialog or message during the benchmark is a fault: it would wait for a user.
class NoDialogs final : public DialogHost {
public:
  std::optional<QString> askOpenFileName(QWidget*, const QString&, const QString&) override { fail("open"); }
  std::optional<QString> askSaveFileName(QWidget*, const QString&, const QString&) override { fail("save"); }
  std::optional<FontChoice> askFont(QWidget*, const FontChoice&) override { fail("font"); }
  std::optional<ColourNumber> askColour(QWidget*, ColourNumber) override { fail("colour"); }
  void showMessage(QWidget*, const QString& text) override { fail(text.toStdString().c_str()); }
  void runModal(QDialog&) override { fail("modal"); }

private:
  [[noreturn]] static void fail(const char* what) {
    std::fprintf(stderr, "unexpected dialog during the benchmark: %s\n", what);
    std::abort();
  }
};

inline std::size_t documentBytes() {
  const char* mebibytes = std::getenv("SCRIVLET_BENCH_MIB");
  const long value = mebibytes != nullptr ? std::strtol(mebibytes, nullptr, 10) : 50;
  return static_cast<std::size_t>(value > 0 ? value : 50) << 20;
}

/// The shape of a benchmark document's lines. The text area's cost grows with the
/// number of lines, so prose as people have it costs far more than its bytes suggest.
enum class TextShape {
  LongLines, ///< a line break after every line of about 70 bytes
  Prose,     ///< lines of about 30 bytes, a blank line after every paragraph of six
};

inline const char* shapeName(TextShape shape) {
  switch (shape) {
  case TextShape::LongLines:
    return "long lines";
  case TextShape::Prose:
    return "prose";
  }
  return "";
}

/// Russian 1251 text of the given shape with CR LF line breaks.
inline std::string documentText(std::size_t length, TextShape shape = TextShape::LongLines) {
  const std::string words[] = {cp1251FromUtf8("слово "), cp1251FromUtf8("текст "), cp1251FromUtf8("и "),
                               cp1251FromUtf8("документ, "), "Scrivlet ", cp1251FromUtf8("строка. ")};
  const std::size_t lineLength = shape == TextShape::Prose ? 28 : 70;
  std::string text;
  text.reserve(length + 80);
  std::size_t lineStart = 0;
  std::size_t lines = 0;
  for (std::size_t i = 0; text.size() < length; ++i) {
    text += words[(i * 7 + i / 5) % std::size(words)];
    if (text.size() - lineStart >= lineLength) {
      text += shape == TextShape::Prose && ++lines % 6 == 0 ? "\r\n\r\n" : "\r\n";
      lineStart = text.size();
    }
  }
  text.resize(length);
  return text;
}

/// Initialises Google Benchmark with the repetitions of the contenders interleaved at
/// random, so a busy spell of the machine does not fall on one contender alone.
/// False when the command line holds an argument the library does not know.
inline bool initialiseInterleavedBenchmarks(int argc, char** argv) {
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> arguments{argv[0], interleave.data()};
  for (int i = 1; i < argc; ++i) {
    arguments.push_back(argv[i]);
  }
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  return !benchmark::ReportUnrecognizedArguments(count, arguments.data());
}

} // namespace scrivlet::bench
