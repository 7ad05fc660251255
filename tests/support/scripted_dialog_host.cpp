/*
 * Stands in for the program's dialogs by playing back answers that a test queued beforehand. Each
 * kind of dialog has its own first-in, first-out queue, so order matters only within a kind. File
 * and font questions are recorded before an answer is taken, so even an unexpected dialog leaves
 * its question behind. Messages need no answer and are only collected.
 */
#include "support/scripted_dialog_host.h"

#include "platform/qt_text.h"

#include <QDialog>

#include <gtest/gtest.h>

namespace scrivlet::testing {
namespace {

template <typename Answer>
std::optional<Answer> takeAnswer(std::deque<std::optional<Answer>>& answers, const char* what) {
  // The failure is non-fatal, so the caller carries on with nullopt, the same value a queued
  // cancel gives.
  if (answers.empty()) {
    ADD_FAILURE() << "unexpected " << what << " dialog";
    return std::nullopt;
  }
  std::optional<Answer> answer;
  answer.swap(answers.front());
  answers.pop_front();
  return answer;
}

std::optional<QString> nativeName(const std::optional<std::string>& path) {
  if (!path) {
    return std::nullopt;
  }
  return qStringFromPath(*path);
}

} // namespace

ScriptedDialogHost::ScriptedDialogHost() {
  installDialogHost(this);
}

ScriptedDialogHost::~ScriptedDialogHost() {
  installDialogHost(nullptr);
}

void ScriptedDialogHost::answerOpen(std::optional<std::string> path) {
  m_openAnswers.push_back(std::move(path));
}

void ScriptedDialogHost::answerSave(std::optional<std::string> path, int filterIndex) {
  m_saveAnswers.emplace_back(std::move(path), filterIndex);
}

void ScriptedDialogHost::answerFont(std::optional<FontChoice> font) {
  m_fontAnswers.push_back(std::move(font));
}

void ScriptedDialogHost::answerColour(std::optional<ColourNumber> colour) {
  m_colourAnswers.push_back(colour);
}

void ScriptedDialogHost::answerModal(std::function<void(QDialog&)> act) {
  m_modalAnswers.push_back(std::move(act));
}

std::optional<QString> ScriptedDialogHost::askOpenFileName(QWidget* /*parent*/, const QString& filter,
                                                           const QString& fileName) {
  m_openQuestions.push_back({filter, fileName, {}});
  return nativeName(takeAnswer(m_openAnswers, "open"));
}

std::optional<QString> ScriptedDialogHost::askSaveFileName(QWidget* /*parent*/, const QString& filter,
                                                           const QString& fileName, QString& selectedFilter) {
  m_saveQuestions.push_back({filter, fileName, selectedFilter});
  if (m_saveAnswers.empty()) {
    ADD_FAILURE() << "unexpected save dialog";
    return std::nullopt;
  }
  // Copied out of the queue, since pop_front destroys the front element.
  const auto [path, filterIndex] = m_saveAnswers.front();
  m_saveAnswers.pop_front();
  // With filter "A;;B;;C", an index of 2 picks "B"; an index past the last entry gives an empty
  // string. This runs for a cancelled dialog too.
  if (filterIndex > 0) {
    selectedFilter = filter.split(QStringLiteral(";;")).value(filterIndex - 1);
  }
  return nativeName(path);
}

std::optional<FontChoice> ScriptedDialogHost::askFont(QWidget* /*parent*/, const FontChoice& current) {
  m_fontQuestions.push_back(current);
  return takeAnswer(m_fontAnswers, "font");
}

std::optional<ColourNumber> ScriptedDialogHost::askColour(QWidget* /*parent*/, ColourNumber /*current*/) {
  return takeAnswer(m_colourAnswers, "colour");
}

void ScriptedDialogHost::showMessage(QWidget* /*parent*/, const QString& text) {
  m_messages.push_back(text.toStdString());
}

void ScriptedDialogHost::runModal(QDialog& dialog) {
  ++m_modalCount;
  if (m_modalAnswers.empty()) {
    ADD_FAILURE() << "unexpected modal window " << dialog.objectName().toStdString();
    dialog.reject();
    return;
  }
  // Taken off the queue before it runs, so that the function may itself queue answers or bring up
  // another modal window.
  auto act = std::move(m_modalAnswers.front());
  m_modalAnswers.pop_front();
  // Shown without an event loop of its own: the function runs at once, and isVisible() afterwards
  // tells whether it closed the dialog.
  dialog.show();
  act(dialog);
  if (dialog.isVisible()) {
    dialog.reject();
  }
}

} // namespace scrivlet::testing
