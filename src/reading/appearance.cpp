#include "shell/main_window.h"

#include "platform/busy_cursor.h"
#include "platform/dialogs.h"
#include "platform/ini_file.h"
#include "platform/qt_text.h"
#include "platform/font_style.h"

#include <QAction>

#include <optional>
#include <string_view>

namespace scrivlet {

namespace {

/// The section of the settings file that holds every key.
constexpr std::string_view kSettingsSection = "fon1";

} // namespace

// Формат > Шрифт
void MainWindow::chooseFont() {
  // 1. and 2.
  const std::optional<FontChoice> chosen = dialogHost().askFont(this, currentTextFont());
  if (!chosen) {
    return;
  }
  // 3. In this order. A write that fails stops the command here, so the text area
  //    never shows a font the settings file does not hold.
  IniFile settings(state.settingsPath, SectionNames::CaseBlind);
  settings.writeInteger(kSettingsSection, "ab1", chosen->pointSize);
  settings.writeInteger(kSettingsSection, "ab2", chosen->colour);
  settings.writeInteger(kSettingsSection, "ab4", styleCodeOf(chosen->styles));
  settings.writeString(kSettingsSection, "ab3", cp1251FromQString(chosen->name));
  // 4.
  applyTextFont(*chosen);
}

// Формат > Цвет
void MainWindow::chooseBackgroundColour() {
  // 1. and 2.
  const std::optional<ColourNumber> chosen = dialogHost().askColour(this, currentTextBackground());
  if (!chosen) {
    return;
  }
  // 3. A failed write stops the command before the colour changes.
  IniFile settings(state.settingsPath, SectionNames::CaseBlind);
  settings.writeInteger(kSettingsSection, "ab5", *chosen);
  // 4.
  applyTextBackground(*chosen);
}

// Формат > Перенос по словам (F7)
void MainWindow::toggleWordWrap() {
  // 1. and 3. The busy cursor shows until the command returns.
  const BusyCursor busy;
  // 2. The scroll-bar style alone carries the wrap state; text and modified flag
  //    stay as they are.
  if (m_textArea->scrollBars() == ScrollBars::Both) {
    m_textArea->setScrollBars(ScrollBars::Vertical);
    m_toggleWordWrapAction->setChecked(true);
    return;
  }
  m_textArea->setScrollBars(ScrollBars::Both);
  m_toggleWordWrapAction->setChecked(false);
}

// Текст: only opens its submenu.
void MainWindow::openTextMenu() {
}

// Текст > Выделить текст (Ctrl+A)
void MainWindow::selectAllText() {
  m_textArea->setFocus();
  m_textArea->selectAll();
}

// Текст > Редактировать текст (Ctrl+R)
void MainWindow::toggleEditing() {
  if (m_textArea->isReadOnly()) {
    m_textArea->setReadOnlyMode(false);
    state.readOnlyMode = false;
    m_toggleEditingAction->setChecked(true);
    return;
  }
  m_textArea->setReadOnlyMode(true);
  state.readOnlyMode = true;
  m_toggleEditingAction->setChecked(false);
}

} // namespace scrivlet
