// Every open and save that takes more than a third of a second shows its progress in
// the bottom strip: the bar appears once, only grows, and goes when the work is done.

#include "encryption_window_fixture.h"

#include <QElapsedTimer>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace scrivlet::testing {
namespace {

using namespace Qt::StringLiterals;

class WorkProgressWindow : public EncryptionWindowTest {
protected:
  struct Sample {
    qint64 milliseconds; ///< since the command started
    bool shown;
    int value;
  };

  /// Runs command and samples the bar at every pass of the message loop it lets run,
  /// and once after it.
  std::vector<Sample> sampleTheBarDuring(const std::function<void()>& command) {
    auto* bar = form().findChild<QProgressBar*>(u"progressBar"_s);
    EXPECT_NE(bar, nullptr);
    std::vector<Sample> samples;
    QElapsedTimer clock;
    const auto sample = [&] { samples.push_back({clock.elapsed(), bar->isVisible(), bar->value()}); };
    QTimer sampler;
    sampler.setInterval(0);
    QObject::connect(&sampler, &QTimer::timeout, sample);
    sampler.start();
    clock.start();
    command();
    sampler.stop();
    sample();
    return samples;
  }
};

TEST_F(WorkProgressWindow, LongOpensAndSavesShowTheirProgressOnceAndItOnlyGrows) {
  enterCode(firstCodeText());
  const std::string text = documentText(std::size_t{32} << 20);
  const std::string plainPath = workDir.file("book.txt");
  writeBytes(plainPath, text);
  const std::string encryptedPath = writeEncrypted("book.zek5", text, firstKey());
  form().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));

  struct Case {
    const char* name;
    std::function<void()> command;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"plain open",
       [&] { runGuarded([&] { form().openTextFile(plainPath); }); },
       [&] { EXPECT_EQ(form().document().path(), plainPath); }},
      {"plain save",
       [&] {
         dialogs.answerSave(workDir.file("saved"));
         partOf<QAction>(form(), u"saveTextFileAsAction")->trigger();
       },
       [&] { EXPECT_TRUE(readBytes(workDir.file("saved.txt")) == text); }},
      {"encrypted save",
       [&] {
         dialogs.answerSave(workDir.file("saved"), kZek5SaveEntry);
         partOf<QAction>(form(), u"saveEncryptedFileAsAction")->trigger();
       },
       [&] { EXPECT_TRUE(readBytes(workDir.file("saved.zek5")) == encryptDocument(firstKey(), text)); }},
      {"encrypted open", [&] { openEncryptedByHandOver(encryptedPath); },
       [&] { EXPECT_EQ(form().document().path(), encryptedPath); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Sample> samples = sampleTheBarDuring(c.command);
    c.check();
    EXPECT_TRUE(dialogs.messages().empty());
    RecordProperty(std::string(c.name) + " ms", static_cast<int>(samples.back().milliseconds));

    // Shown in one stretch, never going back, and gone at the end. The commands tell
    // their progress just before every pass of the message loop they let run, so the
    // bar shows at every pass once the work has run for a third of a second.
    const auto first = std::find_if(samples.begin(), samples.end(), [](const Sample& s) { return s.shown; });
    const auto last = std::find_if(samples.rbegin(), samples.rend(), [](const Sample& s) { return s.shown; }).base();
    int value = 0;
    for (auto sample = first; sample < last; ++sample) {
      EXPECT_TRUE(sample->shown) << "sample " << sample - samples.begin();
      EXPECT_GE(sample->value, value) << "sample " << sample - samples.begin();
      value = sample->value;
    }
    for (auto sample = samples.begin(); sample + 1 < samples.end(); ++sample) {
      if (sample->milliseconds > 500) {
        EXPECT_TRUE(sample->shown) << "at " << sample->milliseconds << " ms";
      }
    }
    EXPECT_FALSE(samples.back().shown);
  }
}

} // namespace
} // namespace scrivlet::testing
