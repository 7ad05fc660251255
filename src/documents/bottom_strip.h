#pragma once

// The strip along the bottom of the main window: the name of the file opened last,
// the document's encoding unless it is Windows-1251, a note while a command waits for
// a busy document, the progress of a long open or save, where the reader is (how far
// into the document, and the chapter), the saved-text indicator and the auto-scroll
// dot. It follows the document; the window tells it the rest.

#include "platform/text_encoding.h"
#include "platform/window_look.h"

#include <QWidget>

class QLabel;
class QProgressBar;

namespace scrivlet {

class Document;
class Shape;

class BottomStrip : public QWidget {
  Q_OBJECT
public:
  BottomStrip(const Document& document, QWidget* parent);

  /// The bar a long open or save shows its progress on (platform/work_progress.h).
  QProgressBar& progressBar() { return *m_progressBar; }

  /// "ТЕКСТ СОХРАНЁН", until the next open or save begins or the reader clicks it.
  void showSaved();
  void hideSaved();
  /// Says the document is still opening or saving, for a command that cannot run
  /// until it is done; the note goes when the work ends. Nothing while it is idle.
  void showStillBusy();
  /// Shows the encoding beside the file name, unless it is Windows-1251.
  void showEncoding(TextEncoding encoding);
  /// The red dot, while auto-scroll runs.
  void showAutoScrollRunning(bool running);
  /// How far into the document the top of the view is, as a percentage from 0 to 100;
  /// a negative value shows none (an empty text).
  void showPlace(int percent);
  /// The title of the chapter being read beside the percentage; an empty title shows
  /// none. A long title is cut with an ellipsis.
  void showChapter(const QString& title);
  /// What the place label shows: "45%", or "45% · Title" within a chapter.
  QString placeText() const;
  /// Shows the strip in its own colour or in night mode's.
  void setLighting(Lighting lighting);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void updatePlaceLabel();

  const Document& m_document;
  QLabel* m_fileNameLabel = nullptr;
  QLabel* m_encodingLabel = nullptr;
  QLabel* m_busyNotice = nullptr;
  QLabel* m_placeLabel = nullptr;
  int m_placePercent = -1;   ///< negative: no place shown
  QString m_chapterTitle;
  QProgressBar* m_progressBar = nullptr;
  QLabel* m_savedIndicator = nullptr;
  Shape* m_autoScrollDot = nullptr;
};

} // namespace scrivlet
