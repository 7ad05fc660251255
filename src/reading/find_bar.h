#pragma once

// The find bar (Текст > Найти, Ctrl+F): a strip above the bottom strip of the main
// window with a field for the word to find. Typing searches from the caret, Enter
// finds the next match and Shift+Enter the previous one, each selected in the text
// area and scrolled into view; Esc hides the bar and gives the focus back to the
// text. The bar only moves the caret and the selection: the text, its modified flag
// and everything stored about it stay as they are.

#include "platform/text_search.h"
#include "platform/window_look.h"

#include <QPalette>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace scrivlet {

class PanelButton;
class TextView;

class FindBar : public QWidget {
  Q_OBJECT
public:
  FindBar(TextView& textArea, QWidget* parent);

  /// Shows the bar (it is hidden at start) with the focus in the field and the
  /// field's text selected, so that typing replaces it.
  void showAndFocus();

  /// Hides the bar and gives the focus back to the text area; a match found stays
  /// selected.
  void hideAndReturnToText();

  /// The next match after the selection (or the caret), going round the end once.
  void findNext();
  /// The match before the selection (or the caret), going round the start once.
  void findPrevious();

  /// Shows the bar in its own colours or in night mode's.
  void setLighting(Lighting lighting);

  QLineEdit* field() const { return m_field; }
  /// The bar's note: that the search went round, or that nothing was found.
  QString note() const;
  /// True while the field shows that the word was not found (pale red).
  bool showsNoMatch() const { return m_showsNoMatch; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void searchAsTyped();
  void searchFrom(SearchDirection direction, qsizetype from);
  void showNoMatch(bool noMatch);

  TextView& m_textArea;
  QLineEdit* m_field = nullptr;
  PanelButton* m_previousButton = nullptr;
  PanelButton* m_nextButton = nullptr;
  PanelButton* m_closeButton = nullptr;
  QLabel* m_note = nullptr;
  QPalette m_fieldPalette; ///< the field's look while nothing is wrong
  bool m_showsNoMatch = false;
  Lighting m_lighting = Lighting::Day;
};

} // namespace scrivlet
