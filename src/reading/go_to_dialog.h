#pragma once

// Текст > Перейти (Ctrl+G): a small dialog that asks for a line number, counted from
// 1 as the reader sees it ("1200"), or a place as a percentage ("45%"). OK takes the
// input only when it names a place in the document; otherwise a sentence in the
// dialog says what is wrong and the dialog stays open.

#include <QDialog>

#include <optional>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

namespace scrivlet {

class GoToDialog : public QDialog {
  Q_OBJECT
public:
  /// A dialog for a document of lineCount lines; the field starts with the line the
  /// caret is on (from 0), shown counted from 1 and selected.
  GoToDialog(int lineCount, int caretLine, QWidget* parent);

  /// The line (from 0) the reader chose; nothing until OK took a valid input.
  std::optional<int> chosenLine() const { return m_chosenLine; }

  QLineEdit* field() const { return m_field; }
  /// The sentence that says what is wrong with the input; empty while nothing is.
  QString problem() const;

public slots:
  void accept() override;

private:
  int m_lineCount;
  QLineEdit* m_field = nullptr;
  QLabel* m_problem = nullptr;
  QDialogButtonBox* m_buttons = nullptr;
  std::optional<int> m_chosenLine;
};

} // namespace scrivlet
