// The document on its own, without a window: what it records and the signals its
// followers depend on.

#include "documents/document.h"
#include "documents/plain_text_format.h"
#include "encryption/key_store.h"
#include "encryption/zek5_format.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <stdexcept>

namespace scrivlet::testing {
namespace {

TEST(DocumentOnItsOwn, StartsWithoutAFileAndTellsEachChangeOfPath) {
  const PlainTextFormat plain;
  const KeyStore keys;
  const Zek5Format zek5(keys);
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
    const DocumentWorkScope work(document, DocumentWork::Saving);
    EXPECT_EQ(document.work(), DocumentWork::Saving);
    EXPECT_EQ(ended.count(), 0);
  }
  EXPECT_FALSE(document.isBusy());
  EXPECT_EQ(ended.count(), 1);
  try {
    const DocumentWorkScope work(document, DocumentWork::Opening);
    EXPECT_TRUE(document.isBusy());
    throw std::runtime_error("the open failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(document.isBusy());
  EXPECT_EQ(ended.count(), 2);
}

} // namespace
} // namespace scrivlet::testing
