#pragma once

// The bookmark panel beside the text area: the bookmarks of the document on screen
// (its reading position among them), a field for a new bookmark's name and the
// commands Открыть, Удалить and Добавить закладку. It keeps the store in step with
// the document: it saves the reading position of a document being left and restores
// it, and the bookmarks listed, when a document is opened. Lines count only with
// word wrap off.

#include "platform/window_look.h"

#include <QWidget>

#include <optional>

class QLineEdit;
class QListWidget;

namespace scrivlet {

class BookmarkStore;
class Document;
class PanelButton;
class TextView;

/// Whether loadFileBookmarks fills the bookmark list while word wrap is on.
enum class FillWhenWrapped { No, Yes };

class BookmarkPanel : public QWidget {
  Q_OBJECT
public:
  /// The panel over the store, for the document on screen shown in textArea.
  BookmarkPanel(BookmarkStore& store, const Document& document, TextView& textArea, QWidget* parent);

  // Commands.
  void openSelectedBookmark();   // Открыть (bookmark), also F6
  void deleteSelectedBookmark(); // Удалить (bookmark)
  void addBookmark();            // Добавить закладку

  /// Stores the caret line as the document's reading position: only with word wrap
  /// off, a document with a file and some text.
  void saveReadingPosition();
  /// Lists the bookmarks of the document just opened and puts the caret on its
  /// reading position. While its text is still loading, a reading position whose
  /// line has not arrived yet waits for it (restoreArrivedReadingPosition).
  void loadFileBookmarks(FillWhenWrapped fillWhenWrapped);
  /// Empties the list and the name field, for a document saved under a new name,
  /// which has no bookmarks yet.
  void clearBookmarks();
  /// Empties the list, after the store was purged.
  void clearList();

  // A reading position that waits for its line while a text is loading.

  /// True while a reading position waits for its line.
  bool isReadingPositionToCome() const { return m_readingPositionToCome.has_value(); }
  /// Restores a reading position that waited for its line once the line is in; gives
  /// it up when the reader has turned word wrap on meanwhile.
  void restoreArrivedReadingPosition();
  /// Gives up a reading position that waits: the load ended without its line, or the
  /// reader has moved and keeps their place.
  void forgetReadingPositionToCome() { m_readingPositionToCome.reset(); }

  /// Shows the panel in its own colours or in night mode's.
  void setLighting(Lighting lighting);

  // Controls.
  QWidget* buttonBar() const { return m_buttonBar; }            ///< the bar with Открыть and Удалить
  PanelButton* openButton() const { return m_openButton; }      ///< "Открыть"
  PanelButton* deleteButton() const { return m_deleteButton; }  ///< "Удалить"
  PanelButton* addButton() const { return m_addButton; }        ///< "Добавить закладку"
  QListWidget* list() const { return m_list; }                  ///< the document's bookmark names, in store order
  QLineEdit* nameField() const { return m_nameField; }          ///< a new bookmark's name

private:
  /// Gives the text area the focus and puts the caret on a reading position; the text
  /// counts as not modified.
  void putCaretOnReadingPosition(int line);

  BookmarkStore& m_store;
  const Document& m_document;
  TextView& m_textArea;
  QWidget* m_buttonBar = nullptr;
  PanelButton* m_openButton = nullptr;
  PanelButton* m_deleteButton = nullptr;
  PanelButton* m_addButton = nullptr;
  QListWidget* m_list = nullptr;
  QLineEdit* m_nameField = nullptr;
  /// The reading position of a document still loading, until its line arrives.
  std::optional<int> m_readingPositionToCome;
};

} // namespace scrivlet
