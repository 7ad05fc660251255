/*
 * Turns whatever a handler throws into a message box and a false result.
 */
#include "platform/guard.h"

#include "platform/dialogs.h"
#include "platform/error.h"

#include <new>

namespace scrivlet {
namespace {

void report(const QString& text) noexcept {
  // An exception leaving a noexcept function would end the program, so a failing message box is
  // swallowed.
  try {
    ShowMessage(text);
  } catch (...) {
    // Nothing more can be done: the report itself failed.
  }
}

} // namespace

bool runGuarded(const std::function<void()>& handler) noexcept {
  try {
    handler();
    return true;
  } catch (const std::bad_alloc&) {
    // bad_alloc derives from std::exception, so its handler must come first.
    report(QStringLiteral("Out of memory"));
  } catch (const std::exception& error) {
    report(QString::fromUtf8(error.what()));
  } catch (...) {
    report(QStringLiteral("Unexpected error"));
  }
  return false;
}

} // namespace scrivlet
