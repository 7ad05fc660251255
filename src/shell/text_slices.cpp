// A large document goes into the text area, and comes out of it for a save, a slice
// at a time: between slices the window paints and answers, the progress shows in
// the bottom strip, and the reader can read the start of an opened document while
// the rest comes in.

#include "documents/transform_pause.h"
#include "platform/busy_cursor.h"
#include "platform/text_view.h"
#include "shell/main_window.h"
#include "platform/work_progress.h"

namespace scrivlet {
namespace {

/// The first slice of a text is short, so that the reader sees the document's start
/// at once: a few thousand lines fill many screens.
constexpr std::chrono::milliseconds kFirstSliceTime{20};

} // namespace

void MainWindow::loadTextInSlices(std::string_view text, const TextFileFormat& format, TransformPause& pause,
                                  BusyCursor& busyCursor, WorkProgress& progress,
                                  const std::function<void()>& recordDocument) {
  m_readingPositionToCome.reset();
  {
    const std::unique_ptr<TextLoader> loader = m_textArea->beginLoad(text, format);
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
        m_readingPositionToCome.reset();
      }
      loader->loadNextSlice(TransformPause::kWorkBetweenPauses);
      progress.report(loader->loadedBytes(), loader->totalBytes());
      restoreArrivedReadingPosition();
    }
  }
  // The whole text is in: its last line counts now, and a reading position beyond it
  // is no line of the document.
  restoreArrivedReadingPosition();
  m_readingPositionToCome.reset();
}

void MainWindow::restoreArrivedReadingPosition() {
  if (!m_readingPositionToCome) {
    return;
  }
  // Lines count only with word wrap off, which the reader may have turned on.
  if (m_textArea->isWordWrapOn()) {
    m_readingPositionToCome.reset();
    return;
  }
  if (!m_textArea->holdsLine(*m_readingPositionToCome)) {
    return;
  }
  putCaretOnReadingPosition(*m_readingPositionToCome);
  m_readingPositionToCome.reset();
}

void MainWindow::putCaretOnReadingPosition(int line) {
  m_textArea->widget().setFocus();
  m_textArea->putCaretOnLine(line);
  m_textArea->setModified(false);
}

std::string MainWindow::takeFileBytesInSlices(TransformPause& pause, WorkProgress& progress) {
  const std::unique_ptr<FileBytesReader> reader = m_textArea->beginFileBytesRead();
  for (;;) {
    reader->readNextSlice(TransformPause::kWorkBetweenPauses);
    progress.report(reader->readCharacters(), reader->totalCharacters());
    if (reader->isComplete()) {
      return reader->takeBytes();
    }
    pause.letPendingMessagesRun();
  }
}

} // namespace scrivlet
