#include "platform/file_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace scrivlet {
namespace {

// Between two tries a writer waits this long: short beside the patience, and long
// enough that trying costs nothing worth noting.
constexpr std::chrono::milliseconds kSlice{20};

void sleepForSlice(std::chrono::milliseconds slice) {
  std::this_thread::sleep_for(slice);
}

} // namespace

std::string lockTimeoutReason() {
  return "Another program has been writing to it for more than " +
         std::to_string(kLockPatience.count() / 1000) + " seconds; try again later";
}

LockWait::LockWait() : LockWait(sleepForSlice) {}

LockWait::LockWait(Pause pause, std::chrono::milliseconds patience)
    : m_pause(std::move(pause)), m_patience(patience) {}

void LockWait::pause() const {
  m_pause(kSlice);
}

bool lockExclusively(int descriptor, const LockWait& wait) {
  // The deadline is counted on a steady clock, so a pause that runs long (a window
  // painting) still ends the wait in time.
  const auto deadline = std::chrono::steady_clock::now() + wait.patience();
  for (;;) {
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
      return true;
    }
    if (errno == EINTR) {
      continue;
    }
    if (errno != EWOULDBLOCK) {
      return true; // no locks on this file system
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    wait.pause();
  }
}

FolderLock::FolderLock(const std::string& nativeFolder, const LockWait& wait)
    : m_descriptor(::open(nativeFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (m_descriptor < 0) {
    return;
  }
  if (!lockExclusively(m_descriptor, wait)) {
    ::close(m_descriptor);
    throw LockTimeout(lockTimeoutReason());
  }
}

FolderLock::~FolderLock() {
  if (m_descriptor >= 0) {
    ::close(m_descriptor);
  }
}

} // namespace scrivlet
