#pragma once

// How the program's windows wait for a lock that another process holds (see
// platform/file_lock.h): they keep painting while a write waits its turn.

#include "platform/file_lock.h"

namespace scrivlet {

/// A LockWait that runs the event loop for each slice: windows repaint and timers
/// tick, while keys, clicks and close requests are held back until the write has
/// ended, so that no command starts in the middle of another. Needs a
/// QCoreApplication.
LockWait windowLockWait();

} // namespace scrivlet
