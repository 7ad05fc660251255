// A large document goes into the text area, and comes out of it for a save, a slice
// at a time: between slices the window paints and answers, the progress shows in
// the bottom strip, and the reader can read the start of an opened document while
// the rest comes in.

#include "documents/bottom_strip.h"
#include "documents/transform_pause.h"
#include "platform/busy_cursor.h"
#include "platform/text_view.h"
#include "platform/work_progress.h"
#include "shell/main_window.h"

namespace scrivlet {
namespace {

/// The first slice of a text is short, so that the reader sees the document's start
/// at once: a few thousand lines fill many screens.
constexpr std::chrono::milliseconds kFirstSliceTime{20};

/// Of the time a save takes, the share that goes to taking the text from the text
/// area; the rest goes to writing it (and enciphering it, for an encrypted format).
constexpr double kTakingTextShare = 0.5;

} // namespace

void MainWindow::loadTextInSlices(std::unique_ptr<TextLoader> loader, TransformPause& pause,
                                  BusyCursor& busyCursor, WorkProgress& progress,
                                  const std::function<void()>& recordDocument) {
  m_bookmarkPanel->forgetReadingPositionToCome();
  {
    loader->loadNextSlice(kFirstSliceTime);
    recordDocument();
    progress.report(loader->loadedBytes(), loader->totalBytes());
    // The start of the document is on screen: the reader may read and move.
    busyCursor.showWorkInBackground();
    const ReaderPlace shown = m_textArea->readerPlace();
    while (!loader->isComplete()) {
      pause.letPendingMessagesRun();
      // A reader who has moved keeps their place: the reading position is given up.
      if (m_textArea->readerPlace() != shown) {
        m_bookmarkPanel->forgetReadingPositionToCome();
      }
      loader->loadNextSlice(TransferPace::kWorkBetweenPauses);
      progress.report(loader->loadedBytes(), loader->totalBytes());
      m_bookmarkPanel->restoreArrivedReadingPosition();
    }
    loader.reset();
  }
  // The whole text is in: its last line counts now, and a reading position beyond it
  // is no line of the document.
  m_bookmarkPanel->restoreArrivedReadingPosition();
  m_bookmarkPanel->forgetReadingPositionToCome();
}

std::string MainWindow::takeFileBytesInSlices(TransformPause& pause, WorkProgress& progress) {
  const std::unique_ptr<FileBytesReader> reader = m_textArea->beginFileBytesRead();
  for (;;) {
    reader->readNextSlice(TransferPace::kWorkBetweenPauses);
    progress.report(reader->readCharacters(), reader->totalCharacters());
    if (reader->isComplete()) {
      return reader->takeBytes();
    }
    pause.letPendingMessagesRun();
  }
}

std::string MainWindow::writeTextOnScreen(const std::string& path, DocumentTransfer& transfer) {
  // The old file stays whole until the new one is complete. The document keeps the
  // encoding and line ends its file had; edits made from here on do not reach the file.
  bool editedMeanwhile = false;
  std::string bytes;
  {
    const BusyCursor busy;
    TransformPause pause(*this, m_document, DocumentWork::Saving);
    WorkProgress progress(m_bottomStrip->progressBar());
    WindowTransferPace pace(pause, progress);
    const TextChangeWatch editWatch(*m_textArea);
    progress.beginStage(kTakingTextShare);
    bytes = takeFileBytesInSlices(pause, progress);
    progress.beginStage(1 - kTakingTextShare);
    transfer.write(path, bytes, m_textArea->fileFormat().encoding, pace);
    editedMeanwhile = editWatch.textChanged();
  }
  // Text typed while the save ran is not in the file: it stays unsaved.
  m_bottomStrip->showSaved();
  if (!editedMeanwhile) {
    m_textArea->setModified(false);
  }
  return bytes;
}

} // namespace scrivlet
