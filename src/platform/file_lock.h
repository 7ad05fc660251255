#pragma once

// Locks that let writers in different processes take turns: two program windows
// started in one folder, or two runs of scrivlet-crypt onto one output. They are
// advisory locks (flock) held on an open descriptor, so they create no file of their
// own and vanish with the process that holds them, whatever ends it.
//
// - A folder's lock guards the read-modify-write of the INI files in it. The files
//   themselves are replaced by a rename, so a lock on a file's old descriptor would
//   guard nothing; the folder stays the same.
// - A file's own lock guards its rewrite in place, where the file keeps its inode.
//
// A writer that finds the lock held waits, and gives up after kLockPatience with a
// clear message. The wait belongs to the caller: a window keeps painting, a
// command-line tool sleeps. A file system that has no locks is written without.

#include "platform/error.h"

#include <chrono>
#include <functional>
#include <string>

namespace scrivlet {

/// How long a writer waits for another process's lock before it gives up.
inline constexpr std::chrono::milliseconds kLockPatience{5000};

/// Thrown when another process held a lock for longer than the writer's patience.
class LockTimeout : public ScrivletError {
public:
  using ScrivletError::ScrivletError;
};

/// Why a write gave up waiting, as the end of its message.
std::string lockTimeoutReason();

/// How a writer spends the time while another process holds the lock it needs.
class LockWait {
public:
  /// Runs between two tries for about the slice it is given, and returns.
  using Pause = std::function<void(std::chrono::milliseconds slice)>;

  /// Sleeps between tries: for programs that have no window to keep painting.
  LockWait();
  /// pause runs between tries (a window processes its events there); the writer
  /// gives up once patience has passed.
  explicit LockWait(Pause pause, std::chrono::milliseconds patience = kLockPatience);

  /// Calls pause for one slice.
  void pause() const;
  std::chrono::milliseconds patience() const { return m_patience; }

private:
  Pause m_pause;
  std::chrono::milliseconds m_patience;
};

/// Takes the exclusive lock of an open file or folder, waiting as wait says while
/// another open file holds it. Returns false when the patience ran out; true when
/// the lock is taken, and also when the file system has no locks, since refusing
/// every write there would help no one. The lock lasts until the descriptor closes.
bool lockExclusively(int descriptor, const LockWait& wait);

/// Holds the exclusive lock of a folder while it lives, so that the writers of the
/// files in it take turns.
class FolderLock {
public:
  /// nativeFolder is the folder's native name. Throws LockTimeout (with
  /// lockTimeoutReason()) when another process keeps the lock past the patience.
  /// A folder that cannot be opened is not locked: the write that follows fails on
  /// its own with its own message.
  FolderLock(const std::string& nativeFolder, const LockWait& wait);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

private:
  int m_descriptor = -1;
};

} // namespace scrivlet
