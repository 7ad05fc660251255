#pragma once

// Runs lock_holder (lock_holder.cpp): another process that holds the lock of a file
// or folder for a while.

#include <cerrno>
#include <csignal>
#include <string>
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
    const std::string duration = std::to_string(milliseconds);
    m_pid = ::fork();
    if (m_pid == 0) {
      ::dup2(output[1], STDOUT_FILENO);
      ::close(output[0]);
      ::close(output[1]);
      ::execl(SCRIVLET_LOCK_HOLDER_PATH, "lock_holder", nativeName.c_str(), duration.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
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
