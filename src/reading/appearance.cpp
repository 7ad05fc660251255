#include "shell/tform1.h"

#include "platform/busy_cursor.h"
#include "platform/dialogs.h"
#include "platform/ini_file.h"
#include "platform/qt_text.h"
#include "shell/font_style.h"

#include <QAction>

#include <optional>
#include <string_view>

namespace scrivlet {

namespace {

/// The section of the settings file that holds every key.
constexpr std::string_view kSettingsSection = "fon1";

} // namespace

// Формат > Шрифт
void TForm1::mm8Click() {
  // 1. and 2.
  const std::optional<FontChoice> chosen = dialogHost().askFont(this, currentTextFont());
  if (!chosen) {
    return;
  }
  // 3. In this order. A write that fails stops the command here, so the text area
  //    never shows a font the settings file does not hold.
  IniFile settings(state.SettingsPath, SectionNames::CaseBlind);
  settings.writeInteger(kSettingsSection, "ab1", chosen->pointSize);
  settings.writeInteger(kSettingsSection, "ab2", chosen->colour);
  settings.writeInteger(kSettingsSection, "ab4", styleCodeOf(chosen->styles));
  settings.writeString(kSettingsSection, "ab3", cp1251FromQString(chosen->name));
  // 4.
  applyTextFont(*chosen);
}

// Формат > Цвет
void TForm1::mm9Click() {
  // 1. and 2.
  const std::optional<ColourNumber> chosen = dialogHost().askColour(this, currentTextBackground());
  if (!chosen) {
    return;
  }
  // 3. A failed write stops the command before the colour changes.
  IniFile settings(state.SettingsPath, SectionNames::CaseBlind);
  settings.writeInteger(kSettingsSection, "ab5", *chosen);
  // 4.
  applyTextBackground(*chosen);
}

// Формат > Перенос по словам (F7)
void TForm1::mm10Click() {
  // 1. and 3. The busy cursor shows until the command returns.
  const BusyCursor busy;
  // 2. The scroll-bar style alone carries the wrap state; text and modified flag
  //    stay as they are.
  if (Memo1->scrollBars() == ScrollBars::Both) {
    Memo1->setScrollBars(ScrollBars::Vertical);
    mm10->setChecked(true);
    return;
  }
  Memo1->setScrollBars(ScrollBars::Both);
  mm10->setChecked(false);
}

// Текст: only opens its submenu.
void TForm1::mm11Click() {
}

// Текст > Выделить текст (Ctrl+A)
void TForm1::mm21Click() {
  Memo1->setFocus();
  Memo1->selectAll();
}

// Текст > Редактировать текст (Ctrl+R)
void TForm1::mm22Click() {
  if (Memo1->isReadOnly()) {
    Memo1->setReadOnlyMode(false);
    state.ReadOnlyMode = false;
    mm22->setChecked(true);
    return;
  }
  Memo1->setReadOnlyMode(true);
  state.ReadOnlyMode = true;
  mm22->setChecked(false);
}

} // namespace scrivlet
