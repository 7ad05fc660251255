// The text buffer against a plain string model: scripted and random sequences of
// inserts, deletes, undo and redo, in every encoding and with every usual line end,
// agree in their bytes, lines and characters after every step.

#include "buffer_model.h"
#include "platform/code_page.h"
#include "textbuffer/text_buffer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <variant>
#include <vector>

namespace scrivlet {
namespace {

using namespace Qt::StringLiterals;
using model::BufferModel;
using model::disagreement;

// The position is a byte offset into the text as the earlier steps left it. Scripts also pass
// offsets past the end, such as 999, so both sides have to treat those alike. Without an origin
// the step is a command; only steps that name Typing can test typing runs.
struct Insert {
  std::size_t position;
  QString text;
  EditOrigin origin = EditOrigin::Command;
};
// A range may reach past the end, as in Remove{0, 999}, or be empty, since random steps also draw
// a length of 0.
struct Remove {
  std::size_t from;
  std::size_t to;
};
struct Replace {
  std::size_t from;
  std::size_t to;
  QString text;
  EditOrigin origin = EditOrigin::Command;
};
// The destination may lie inside the moved range, as in Move{3, 9, 5}, or past the end with it, as
// in Move{0, 999, 999}.
struct Move {
  std::size_t from;
  std::size_t to;
  std::size_t destination;
};
struct Undo {};
struct Redo {};
struct EndTypingRun {};
using Step = std::variant<Insert, Remove, Undo, Redo, EndTypingRun, Replace, Move>;

// Gives the same step to both sides, so that any difference found afterwards comes from how they
// carried it out. The last branch takes whatever the tests above it did not, so a new kind of step
// needs its own branch or it would run as EndTypingRun.
void applyStep(const Step& step, TextBuffer& buffer, BufferModel& model) {
  if (const auto* insert = std::get_if<Insert>(&step)) {
    buffer.insert(insert->position, insert->text, insert->origin);
    model.insert(insert->position, insert->text, insert->origin);
  } else if (const auto* remove = std::get_if<Remove>(&step)) {
    buffer.remove(remove->from, remove->to);
    model.remove(remove->from, remove->to);
  } else if (const auto* replace = std::get_if<Replace>(&step)) {
    buffer.replace(replace->from, replace->to, replace->text, replace->origin);
    model.replace(replace->from, replace->to, replace->text, replace->origin);
  } else if (const auto* move = std::get_if<Move>(&step)) {
    buffer.move(move->from, move->to, move->destination);
    model.move(move->from, move->to, move->destination);
  } else if (std::holds_alternative<Undo>(step)) {
    buffer.undo();
    model.undo();
  } else if (std::holds_alternative<Redo>(step)) {
    buffer.redo();
    model.redo();
  } else {
    buffer.endTypingRun();
    // The model holds its open run as this value, so clearing it is the counterpart of
    // endTypingRun on the buffer.
    model.typingEnd.reset();
  }
}

/// The formats every sequence runs in.
std::vector<TextFileFormat> allFormats() {
  std::vector<TextFileFormat> formats;
  for (const TextEncoding encoding : kTextEncodings) {
    for (const LineBreak lineBreak : {LineBreak::CrLf, LineBreak::Lf, LineBreak::Cr}) {
      formats.push_back({encoding, false, lineBreak});
    }
  }
  // The one format with a byte order mark, on top of three line ends for each encoding.
  formats.push_back({TextEncoding::Utf8, true, LineBreak::Lf});
  return formats;
}

/// The original text of a sequence, in the format: Russian lines with each kind of
/// line end, the last one unended.
std::string originalIn(const TextFileFormat& format) {
  // The three copies differ only in line break, so the text has all three kinds whatever break the
  // format names; that one matters for text inserted later. In Windows-1251 the CR LF of the first
  // line is bytes 9 and 10, so removing 10 to 11 first would leave a lone CR.
  TextFileFormat crLf = format;
  crLf.lineBreak = LineBreak::CrLf;
  TextFileFormat lf = format;
  lf.lineBreak = LineBreak::Lf;
  TextFileFormat cr = format;
  cr.lineBreak = LineBreak::Cr;
  return model::encode(u"Жили-были\n"_s, crLf) + model::encode(u"дед да баба\n"_s, lf) +
         model::encode(u"Ёлка\n"_s, cr) + model::encode(u"\nконец"_s, crLf);
}

// Steps build on each other, so changing one shifts what the positions after it point at.
struct Sequence {
  const char* name;
  std::vector<Step> steps;
};

// Positions are bytes; in UTF-8 some of these fall inside a character, which the
// buffer takes as bytes like the model does.
const std::vector<Sequence> kSequences = {
    {"InsertAtStartMiddleEnd",
     {Insert{0, u"Начало "_s}, Insert{12, u"середина"_s}, Insert{999, u" конец"_s}, Undo{}, Undo{}, Redo{}}},
    {"LineEndsTypedAndPasted",
     {Insert{4, u"\n"_s}, Insert{0, u"a\r\nb\rc\n"_s}, Remove{1, 3}, Undo{}, Insert{2, u"\r"_s}}},
    {"RemoveAcrossLinesAndSplitCrLf",
     {Remove{5, 30}, Undo{}, Remove{10, 11}, Remove{0, 999}, Undo{}, Undo{}, Redo{}, Redo{}, Redo{}}},
    {"CrMeetsLfAcrossPieces",
     {Insert{0, u"x"_s}, Remove{1, 2}, Insert{1, u"\r"_s}, Insert{0, u"\n"_s}, Undo{}, Undo{}, Redo{}}},
    {"TypingRunsAndTheirUndo",
     {Insert{3, u"т"_s, EditOrigin::Typing}, Insert{3 + 1, u"о"_s, EditOrigin::Typing},
      Insert{3 + 2, u"т"_s, EditOrigin::Typing}, EndTypingRun{}, Insert{3 + 3, u"!"_s, EditOrigin::Typing},
      Insert{0, u"?"_s, EditOrigin::Typing}, Undo{}, Undo{}, Redo{}, Undo{}, Undo{}, Undo{}}},
    {"DeleteEverythingAndTypeAgain",
     {Remove{0, 999}, Insert{0, u"новое\n"_s}, Insert{0, u"а"_s, EditOrigin::Typing}, Undo{}, Undo{}, Undo{}, Redo{},
      Redo{}, Redo{}, Redo{}}},
    {"UndoPastTheStartAndRedoPastTheEnd", {Undo{}, Insert{2, u"ж"_s}, Redo{}, Undo{}, Undo{}, Redo{}, Redo{}, Redo{}}},
    {"NewEditDropsRedo", {Insert{0, u"a"_s}, Undo{}, Insert{1, u"b"_s}, Redo{}, Undo{}, Redo{}}},
    {"ReplaceAcrossLinesUndoesWhole",
     {Replace{3, 20, u"a\nb"_s}, Undo{}, Redo{}, Replace{0, 2, u"ж"_s, EditOrigin::Typing},
      Insert{2, u"у"_s, EditOrigin::Typing}, Undo{}, Replace{5, 5, u"x"_s}, Replace{0, 999, u""_s}, Undo{}, Undo{}}},
    // Line ends moved keep their own bytes; a CR moved away from its LF, or next to
    // another LF, changes the lines.
    {"MovesForwardBackwardAndOntoThemselves",
     {Move{0, 5, 30}, Undo{}, Move{20, 28, 2}, Move{10, 11, 0}, Move{3, 9, 5}, Undo{}, Redo{}, Move{0, 999, 999},
      Undo{}, Undo{}, Undo{}}},
};

TEST(TextBufferModel, ScriptedSequencesAgreeInEveryFormat) {
  for (const TextFileFormat& format : allFormats()) {
    for (const Sequence& sequence : kSequences) {
      SCOPED_TRACE(std::string(sequence.name) + " in " + std::string(encodingName(format.encoding)) + " ending " +
                   std::to_string(static_cast<int>(format.lineBreak)));
      const std::string original = originalIn(format);
      // Only the buffer's file gets the mark. The model starts from the bare text, because buffer
      // positions count from after the mark.
      const std::string file = (format.byteOrderMark ? std::string(kUtf8ByteOrderMark) : std::string()) + original;
      TextBuffer buffer(storedOriginalBytes(file), format);
      BufferModel model{format, original, {}, {}, {}};
      // Checked before any step, so that a difference in loading is not put down to step 0.
      ASSERT_EQ(disagreement(buffer, model), "");
      for (std::size_t i = 0; i < sequence.steps.size(); ++i) {
        applyStep(sequence.steps[i], buffer, model);
        ASSERT_EQ(disagreement(buffer, model), "") << "after step " << i;
      }
    }
  }
}

/// A random step; the texts are short and rich in line ends and Cyrillic.
Step randomStep(std::mt19937& random, std::size_t size) {
  static const QString texts[] = {u"а"_s, u"Ё"_s, u"x"_s, u"\n"_s, u"\r"_s, u"\r\n"_s, u"ж\nЖ"_s, u"слово "_s,
                                  u"\U0001F600"_s, u"\n\n"_s, u"€"_s};
  // Reaches one past the end: for 35 bytes it draws 0 to 36.
  const auto position = [&] { return std::uniform_int_distribution<std::size_t>(0, size + 1)(random); };
  // Of ten equal draws, three remove, one each undoes, redoes or ends the typing run, and the
  // other four insert. Replace and Move come only from the scripts.
  switch (std::uniform_int_distribution<int>(0, 9)(random)) {
  case 0:
  case 1:
  case 2: {
    const std::size_t from = position();
    // Removes up to 6 bytes, which may cut a character or a CR LF in two.
    return Remove{from, from + std::uniform_int_distribution<std::size_t>(0, 6)(random)};
  }
  case 3:
    return Undo{};
  case 4:
    return Redo{};
  case 5:
    return EndTypingRun{};
  default: {
    const QString& text = texts[std::uniform_int_distribution<std::size_t>(0, std::size(texts) - 1)(random)];
    const EditOrigin origin = random() % 2 == 0 ? EditOrigin::Typing : EditOrigin::Command;
    return Insert{position(), text, origin};
  }
  }
}

TEST(TextBufferModel, RandomSequencesAgreeInEveryFormat) {
  // One generator with a fixed seed serves all formats and runs, so each run gets its own steps
  // while a failure can be repeated. Adding a format or a draw changes the steps of everything
  // after it.
  std::mt19937 random(20261216);
  for (const TextFileFormat& format : allFormats()) {
    for (int run = 0; run < 6; ++run) {
      const std::string original = originalIn(format);
      // The mark is switched off here because the original is passed without one; the format that
      // has it therefore runs as plain UTF-8 with LF.
      TextBuffer buffer(storedOriginalBytes(original), {format.encoding, false, format.lineBreak});
      BufferModel model{{format.encoding, false, format.lineBreak}, original, {}, {}, {}};
      for (int i = 0; i < 150; ++i) {
        // The size is taken from the model after the previous step, so positions follow the text
        // as it grows and shrinks.
        const Step step = randomStep(random, model.bytes.size());
        applyStep(step, buffer, model);
        // The index is the place of the step's type in Step: 0 is Insert, 1 Remove, 2 Undo, 3 Redo
        // and 4 EndTypingRun. Reordering the variant changes what the message means.
        ASSERT_EQ(disagreement(buffer, model), "")
            << encodingName(format.encoding) << " run " << run << " step " << i << " index " << step.index();
      }
    }
  }
}

} // namespace
} // namespace scrivlet
