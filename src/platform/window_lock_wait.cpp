#include "platform/window_lock_wait.h"

#include <QEventLoop>
#include <QTimer>

namespace scrivlet {
namespace {

void runEventsExceptInput(std::chrono::milliseconds slice) {
  // processEvents alone returns at once when nothing is pending, which would make
  // the wait a busy loop; a local loop sleeps until an event or the slice's end.
  QEventLoop loop;
  QTimer::singleShot(slice, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

LockWait windowLockWait() {
  return LockWait(runEventsExceptInput);
}

} // namespace scrivlet
