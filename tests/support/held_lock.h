#pragma once

// Another process that holds the lock of a file or folder for a while, the way
// another writer would: another program window changing an INI file of the folder,
// another scrivlet-crypt run rewriting a file in place. The process is a fork of the
// test that runs no program of its own, so it needs nothing from the build folder
// (which an ordinary user running the tests may not reach).

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace scrivlet::testing {

class HeldLock {
public:
  /// Starts the holder on a native name and returns once it holds the lock. It lets
  /// go after the given time, or when this object is destroyed.
  HeldLock(const std::string& nativeName, int milliseconds) {
    int output[2];
    if (::pipe(output) != 0) {
      ADD_FAILURE() << "no pipe";
      return;
    }
    m_pid = ::fork();
    if (m_pid == 0) {
      // Only calls that are safe in the fork of a process with threads.
      const int descriptor = ::open(nativeName.c_str(), O_RDONLY | O_CLOEXEC);
      if (descriptor < 0 || ::flock(descriptor, LOCK_EX) != 0 || ::write(output[1], "l", 1) != 1) {
        ::_exit(1);
      }
      timespec hold{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1'000'000};
      while (::nanosleep(&hold, &hold) != 0 && errno == EINTR) {
      }
      ::_exit(0);
    }
    ::close(output[1]);
    char locked = 0;
    while (::read(output[0], &locked, 1) < 0 && errno == EINTR) {
    }
    ::close(output[0]);
    EXPECT_EQ(locked, 'l') << "the holder never took the lock of " << nativeName;
  }
  ~HeldLock() {
    if (m_pid > 0) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
    }
  }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

private:
  pid_t m_pid = -1;
};

} // namespace scrivlet::testing
