#pragma once

#include "platform/dialogs.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace scrivlet::testing {

/// Answers the program's dialogs from a script and records what they were asked
/// and which messages were shown. Installed for its lifetime.
///
/// A dialog asked with no answer queued is a test error: it records the question,
/// answers "cancel" and fails the test.
class ScriptedDialogHost final : public DialogHost {
public:
  ScriptedDialogHost();
  ~ScriptedDialogHost() override;

  /// Queue the next file dialog's answer: a program (1251) path, or nothing for cancel.
  void answerOpen(std::optional<std::string> path);
  /// A save answer may also choose a filter entry, counted from 1; 0 leaves the one
  /// the dialog showed chosen.
  void answerSave(std::optional<std::string> path, int filterIndex = 0);
  void answerFont(std::optional<FontChoice> font);
  void answerColour(std::optional<ColourNumber> colour);
  /// Queue what to do with the next modal window; the function must close it
  /// (or leave it open: the host then closes it with reject()).
  void answerModal(std::function<void(QDialog&)> act);

  /// Messages shown so far, as UTF-8 text.
  const std::vector<std::string>& messages() const { return m_messages; }
  void clearMessages() { m_messages.clear(); }

  struct FileQuestion {
    QString filter;         ///< Qt's form
    QString fileName;       ///< the name the dialog started with
    QString selectedFilter; ///< the save dialog's entry shown chosen
  };
  const std::vector<FileQuestion>& openQuestions() const { return m_openQuestions; }
  const std::vector<FileQuestion>& saveQuestions() const { return m_saveQuestions; }
  const std::vector<FontChoice>& fontQuestions() const { return m_fontQuestions; }
  int modalCount() const { return m_modalCount; }

  std::optional<QString> askOpenFileName(QWidget* parent, const QString& filter, const QString& fileName) override;
  std::optional<QString> askSaveFileName(QWidget* parent, const QString& filter, const QString& fileName,
                                         QString& selectedFilter) override;
  std::optional<FontChoice> askFont(QWidget* parent, const FontChoice& current) override;
  std::optional<ColourNumber> askColour(QWidget* parent, ColourNumber current) override;
  void showMessage(QWidget* parent, const QString& text) override;
  void runModal(QDialog& dialog) override;

private:
  std::deque<std::optional<std::string>> m_openAnswers;
  std::deque<std::pair<std::optional<std::string>, int>> m_saveAnswers;
  std::deque<std::optional<FontChoice>> m_fontAnswers;
  std::deque<std::optional<ColourNumber>> m_colourAnswers;
  std::deque<std::function<void(QDialog&)>> m_modalAnswers;
  std::vector<std::string> m_messages;
  std::vector<FileQuestion> m_openQuestions;
  std::vector<FileQuestion> m_saveQuestions;
  std::vector<FontChoice> m_fontQuestions;
  int m_modalCount = 0;
};

} // namespace scrivlet::testing
