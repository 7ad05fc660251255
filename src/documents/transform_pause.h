#pragma once

// The pause between two steps of a long document operation (the blocks of an
// encrypted open or save, the slices of a large text going into the text area or
// coming out of it), in which the window processes pending messages so that it stays
// painted and its menus stay live.

#include "documents/document.h"
#include "documents/document_format.h"
#include "platform/error.h"
#include "platform/file_lock.h"
#include "platform/window_lock_wait.h"
#include "platform/work_progress.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace scrivlet {

/// Marks the document busy for the life of a transform and lets pending messages
/// run between its blocks. Document commands reached meanwhile see the busy mark and
/// do nothing.
class TransformPause {
public:
  /// The document of window is busy with work while the pause lives.
  TransformPause(QWidget& window, Document& document, DocumentWork work)
      : m_window(&window), m_busy(std::make_unique<DocumentWorkScope>(document, work)) {}

  ~TransformPause() = default;
  TransformPause(const TransformPause&) = delete;
  TransformPause& operator=(const TransformPause&) = delete;

  /// Processes pending messages. The window lives until the program ends, so it
  /// should still be there afterwards; should it ever have been destroyed, the
  /// transform is abandoned with an error and the memory of the window and its
  /// document is left alone.
  void letPendingMessagesRun() {
    QCoreApplication::processEvents();
    if (m_window.isNull()) {
      // The busy mark belongs to the destroyed window: never touch it again.
      static_cast<void>(m_busy.release());
      throw ScrivletError("The window was closed while a document was being transformed.");
    }
  }

private:
  QPointer<QWidget> m_window;
  std::unique_ptr<DocumentWorkScope> m_busy;
};

/// Paces a format's read or write in the window: pauses that let the window answer,
/// progress on its bar, and lock waits that keep it painting.
class WindowTransferPace final : public TransferPace {
public:
  WindowTransferPace(TransformPause& pause, WorkProgress& progress)
      : m_pause(pause), m_progress(progress), m_lockWait(windowLockWait()) {}

  void report(std::uint64_t done, std::uint64_t total) override { m_progress.report(done, total); }
  void letPendingMessagesRun() override { m_pause.letPendingMessagesRun(); }
  const LockWait& lockWait() const override { return m_lockWait; }

private:
  TransformPause& m_pause;
  WorkProgress& m_progress;
  LockWait m_lockWait;
};

} // namespace scrivlet
