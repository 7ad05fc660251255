#pragma once

// The pause between two blocks of an encrypted open or save, in which the window
// processes pending messages so that it stays painted and its menus stay live.

#include "platform/error.h"
#include "shell/main_window.h"

#include <QCoreApplication>
#include <QPointer>

#include <memory>

namespace scrivlet {

/// Marks the document busy for the life of a transform and lets pending messages
/// run between its blocks. Document commands reached meanwhile see the busy mark and
/// do nothing.
class TransformPause {
public:
  explicit TransformPause(MainWindow& window)
      : m_window(&window), m_busy(std::make_unique<DocumentBusyScope>(window)) {}

  ~TransformPause() = default;
  TransformPause(const TransformPause&) = delete;
  TransformPause& operator=(const TransformPause&) = delete;

  /// Processes pending messages. The main window lives until the program ends, so
  /// it should still be there afterwards; should it ever have been destroyed, the
  /// transform is abandoned with an error and the window's memory is left alone.
  void letPendingMessagesRun() {
    QCoreApplication::processEvents();
    if (m_window.isNull()) {
      // The busy mark belongs to the destroyed window: never touch it again.
      static_cast<void>(m_busy.release());
      throw ScrivletError("The window was closed while a document was being transformed.");
    }
  }

private:
  QPointer<MainWindow> m_window;
  std::unique_ptr<DocumentBusyScope> m_busy;
};

} // namespace scrivlet
