#pragma once

#include <QCursor>
#include <QGuiApplication>

namespace scrivlet {

/// Shows the busy cursor for the whole screen while it lives; restored on every
/// way out, errors included.
class BusyCursor {
public:
  BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

  /// From now on the cursor says that the work goes on while the window answers:
  /// the arrow with the busy mark.
  void showWorkInBackground() { QGuiApplication::changeOverrideCursor(Qt::BusyCursor); }
};

} // namespace scrivlet
