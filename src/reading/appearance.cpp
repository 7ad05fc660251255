#include "shell/main_window.h"

#include "platform/busy_cursor.h"
#include "platform/dialogs.h"
#include "platform/font_style.h"
#include "platform/ini_file.h"
#include "platform/qt_text.h"
#include "stores/settings_keys.h"
#include "stores/stored_files.h"

#include <QAction>

#include <optional>
#include <string_view>

namespace scrivlet {

// Формат > Шрифт
void MainWindow::chooseFont() {
  const std::optional<FontChoice> chosen = dialogHost().askFont(this, currentTextFont());
  if (!chosen) {
    return;
  }
  // In this order. A write that fails stops the command here, so the text area
  // never shows a font the settings file does not hold.
  IniFile settings = settingsFile(state);
  settings.writeInteger(kSettingsSection, kFontSizeKey, chosen->pointSize);
  settings.writeInteger(kSettingsSection, kFontColourKey, chosen->colour);
  settings.writeInteger(kSettingsSection, kFontStyleKey, styleCodeOf(chosen->styles));
  settings.writeString(kSettingsSection, kFontNameKey, cp1251FromQString(chosen->name));
  applyTextFont(*chosen);
}

// Формат > Цвет
void MainWindow::chooseBackgroundColour() {
  const std::optional<ColourNumber> chosen = dialogHost().askColour(this, currentTextBackground());
  if (!chosen) {
    return;
  }
  // A failed write stops the command before the colour changes.
  IniFile settings = settingsFile(state);
  settings.writeInteger(kSettingsSection, kBackgroundColourKey, *chosen);
  applyTextBackground(*chosen);
}

// Формат > Перенос по словам (F7)
void MainWindow::toggleWordWrap() {
  // The busy cursor shows until the command returns.
  const BusyCursor busy;
  // The scroll-bar style alone carries the wrap state; text and modified flag
  // stay as they are.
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
  m_textArea->widget().setFocus();
  m_textArea->selectAll();
}

// Текст > Редактировать текст (Ctrl+R)
void MainWindow::toggleEditing() {
  if (m_textArea->isReadOnlyMode()) {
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
