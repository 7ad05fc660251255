// The document on its own, without a window: what it records and the signals its
// followers depend on, and the bottom strip that follows it.

#include "bufferview/buffer_text_view.h"
#include "documents/bottom_strip.h"
#include "documents/document.h"
#include "documents/plain_text_format.h"
#include "encryption/key_store.h"
#include "encryption/zek5_format.h"

#include "platform/text_encoding.h"
#include "platform/work_progress.h"

#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace scrivlet::testing {
namespace {

// The set-up order matters twice over: the formats come before the document, and the signal spies
// before the first setter call they are to count.
TEST(DocumentOnItsOwn, StartsWithoutAFileAndTellsEachChangeOfPath) {
  const PlainTextFormat plain;
  const KeyStore keys;
  const Zek5Format zek5(keys);
  // The document refers to the format object itself, as the address comparison below shows, so the
  // formats are declared first and are destroyed after it.
  Document document(plain);
  EXPECT_EQ(document.path(), "");
  EXPECT_EQ(document.savePath(), std::nullopt);
  EXPECT_EQ(&document.format(), &plain);
  EXPECT_FALSE(document.isBusy());

  QSignalSpy pathChanges(&document, &Document::pathChanged);
  QSignalSpy savePathChanges(&document, &Document::savePathChanged);
  // An open records both paths; a save to a new name only the path.
  document.setSavePath("/docs/a.zek5");
  document.setPath("/docs/a.zek5");
  document.setFormat(zek5);
  document.setPath("/docs/copy.txt");
  // Two setPath calls give two signals, and the single setSavePath gives one. Changing the format
  // adds to neither count.
  EXPECT_EQ(pathChanges.count(), 2);
  EXPECT_EQ(savePathChanges.count(), 1);
  EXPECT_EQ(document.path(), "/docs/copy.txt");
  EXPECT_EQ(document.savePath(), "/docs/a.zek5");
  EXPECT_TRUE(document.format().isEncrypted());
}

TEST(DocumentOnItsOwn, WorkEndsOnEveryWayOutOfItsScope) {
  const PlainTextFormat plain;
  Document document(plain);
  QSignalSpy ended(&document, &Document::workEnded);
  {
    // The braces bound the work: it begins when the scope object is built and ends in its
    // destructor, so the count is still 0 inside and 1 after.
    const DocumentWorkScope work(document, DocumentWork::Saving);
    EXPECT_EQ(document.work(), DocumentWork::Saving);
    EXPECT_EQ(ended.count(), 0);
  }
  EXPECT_FALSE(document.isBusy());
  EXPECT_EQ(ended.count(), 1);
  try {
    const DocumentWorkScope work(document, DocumentWork::Opening);
    EXPECT_TRUE(document.isBusy());
    // Unwinding destroys the scope object before the handler runs, so the same spy goes from 1 to
    // 2 without any explicit end of work.
    throw std::runtime_error("the open failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(document.isBusy());
  EXPECT_EQ(ended.count(), 2);
}

TEST(BottomStripOnItsOwn, FollowsTheDocument) {
  using namespace Qt::StringLiterals;
  const PlainTextFormat plain;
  Document document(plain);
  QWidget window;
  BottomStrip strip(document, &window);
  // Labels are looked up by object name, so renaming one in the strip breaks these checks.
  const auto label = [&strip](const QString& name) { return strip.findChild<QLabel*>(name); };

  // The path holds Windows-1251 bytes, while the label must show Unicode. The dot also ends the
  // last hex escape; a letter from a to f there would be read as part of it.
  document.setSavePath("/docs/\xEA\xED\xE8\xE3\xE0.txt"); // книга.txt
  EXPECT_EQ(label(u"fileNameLabel"_s)->text(), u"книга.txt"_s);
  document.setPath("/docs/copy.txt");
  EXPECT_EQ(label(u"fileNameLabel"_s)->text(), u"книга.txt"_s) << "the strip names the file opened last";

  // The busy note says what the document is busy with and goes when the work ends.
  strip.showStillBusy();
  // The window is not shown yet, so isVisible() would be false for every label. isHidden() tells
  // the label's own state.
  EXPECT_TRUE(label(u"busyNotice"_s)->isHidden()) << "nothing to say while the document is idle";
  {
    const DocumentWorkScope work(document, DocumentWork::Saving);
    strip.showStillBusy();
    EXPECT_FALSE(label(u"busyNotice"_s)->isHidden());
    EXPECT_EQ(label(u"busyNotice"_s)->text(), u"Документ ещё сохраняется"_s);
  }
  EXPECT_TRUE(label(u"busyNotice"_s)->isHidden());

  strip.showEncoding(TextEncoding::Koi8R);
  EXPECT_FALSE(label(u"encodingLabel"_s)->isHidden());
  // Koi8R comes first so that the label is on show and Windows1251 has something to hide.
  strip.showEncoding(TextEncoding::Windows1251);
  EXPECT_TRUE(label(u"encodingLabel"_s)->isHidden());

  // A click hides the saved-text indicator.
  window.show();
  strip.showSaved();
  ASSERT_FALSE(label(u"savedIndicator"_s)->isHidden());
  QTest::mouseClick(label(u"savedIndicator"_s), Qt::LeftButton);
  EXPECT_TRUE(label(u"savedIndicator"_s)->isHidden());
  EXPECT_EQ(strip.progressBar().maximum(), WorkProgress::kScale);
}

} // namespace
} // namespace scrivlet::testing
