#include "support/main_window_fixture.h"
#include "x_idle_time.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

namespace scrivlet::testing {
namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

/// A private X server (Xvfb) for the life of the object, on the first free display.
class PrivateXServer {
public:
  PrivateXServer() {
    // -displayfd 1: the server picks a free display and writes its number to stdout.
    // -noreset: an X server normally starts afresh whenever its last client leaves,
    // which would restart its idle time with every short-lived connection.
    m_process.start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-noreset"_s, u"-nolisten"_s, u"tcp"_s, u"-screen"_s,
                                u"0"_s, u"640x480x24"_s});
    if (!m_process.waitForStarted(10000)) {
      return;
    }
    while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
    }
    const QByteArray number = m_process.readLine().trimmed();
    if (!number.isEmpty()) {
      m_display = ":" + number.toStdString();
    }
  }

  ~PrivateXServer() {
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
      m_process.kill();
      m_process.waitForFinished(5000);
    }
  }

  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  /// ":N", or empty when the server did not start.
  const std::string& display() const { return m_display; }

private:
  QProcess m_process;
  std::string m_display;
};

/// Sets an environment variable for the life of the object.
class ScopedEnvironment {
public:
  ScopedEnvironment(const char* name, const std::string& value) : m_name(name) {
    if (const char* former = std::getenv(name)) {
      m_former = former;
    }
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    if (m_former) {
      ::setenv(m_name, m_former->c_str(), 1);
      return;
    }
    ::unsetenv(m_name);
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
  const char* m_name;
  std::optional<std::string> m_former;
};

/// The longest idle time seen over a span, sampled every 100 ms while the event
/// loop runs.
std::chrono::milliseconds longestIdleTime(const std::string& display, std::chrono::milliseconds span) {
  std::chrono::milliseconds longest{0};
  for (auto waited = 0ms; waited < span; waited += 100ms) {
    QTest::qWait(100);
    const auto idle = xIdleTime(display);
    EXPECT_TRUE(idle.has_value());
    if (idle && *idle > longest) {
      longest = *idle;
    }
  }
  return longest;
}

using KeepAwake = MainWindowTest;

TEST_F(KeepAwake, RunsEveryFiftyEightSecondsFromTheStart) {
  MainWindow& f = form();
  EXPECT_TRUE(partOf<QTimer>(f, u"keepAwakeTimer")->isActive());
  EXPECT_EQ(partOf<QTimer>(f, u"keepAwakeTimer")->interval(), 58000);
}

TEST_F(KeepAwake, WithoutBusOrXServerTheTickDoesNothing) {
  const ScopedEnvironment noDisplay("DISPLAY", "");
  MainWindow& f = form();
  f.keepSessionAwake();
  f.keepSessionAwake();
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(KeepAwake, TheXServerNeverCountsTheProgramIdle) {
  if (!canMeasureXIdleTime()) {
    GTEST_SKIP() << "built without libXss and libX11: cannot read the X server's idle time";
  }
  if (QStandardPaths::findExecutable(u"Xvfb"_s).isEmpty()) {
    GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): cannot run a private X server";
  }
  const PrivateXServer server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  const ScopedEnvironment display("DISPLAY", server.display());

  // With no input and no program the idle time grows: the measure works.
  QTest::qWait(1200);
  const auto idleAlone = xIdleTime(server.display());
  ASSERT_TRUE(idleAlone.has_value()) << "no MIT-SCREEN-SAVER extension on " << server.display();
  EXPECT_GE(*idleAlone, 1100ms);

  // The program's ticks come every 58 s; here every second, through the timer
  // itself, so the idle time must stay near one second.
  MainWindow& f = form();
  partOf<QTimer>(f, u"keepAwakeTimer")->setInterval(1000);
  QTest::qWait(1200);
  EXPECT_LT(longestIdleTime(server.display(), 3000ms), 2000ms);

  // Without the ticks it grows again.
  partOf<QTimer>(f, u"keepAwakeTimer")->stop();
  EXPECT_GE(longestIdleTime(server.display(), 2500ms), 2000ms);
}

} // namespace
} // namespace scrivlet::testing
