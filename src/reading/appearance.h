#pragma once

// How the text area looks and whether it takes edits: its font and colours (chosen
// in the platform's dialogs and kept in the settings file), word wrap, read-only
// mode and Выделить текст. The window's menu follows its signals.

#include "platform/colour.h"
#include "platform/dialogs.h"

#include <QObject>

class QWidget;

namespace scrivlet {

class SettingsStore;
class TextView;

class Appearance : public QObject {
  Q_OBJECT
public:
  /// dialogParent is the window the font and colour dialogs belong to.
  Appearance(TextView& textArea, SettingsStore& settings, QWidget& dialogParent, QObject* parent = nullptr);

  /// Формат > Шрифт: the font chosen in the font dialog is written to the settings
  /// file and then shown; a write that fails shows nothing new.
  void chooseFont();
  /// Формат > Цвет: as chooseFont, for the background colour.
  void chooseBackgroundColour();
  /// Формат > Перенос по словам (F7).
  void toggleWordWrap();
  /// Текст > Выделить текст (Ctrl+A).
  void selectAllText();
  /// Текст > Редактировать текст (Ctrl+R): read-only on or off.
  void toggleEditing();

  /// The read-only mode the settings file holds at start-up, which the close
  /// compares with (the stored value counts only in its lowest byte).
  void restoreReadOnly(int storedValue);
  bool isReadOnly() const;
  /// True when the read-only mode differs from the one at start-up.
  bool isReadOnlyChangedSinceStart() const;

  /// Gives the text area a font: first the styles, then the size in points (0 means
  /// the platform's default size), the colour, and the name (empty keeps the name).
  void applyFont(const FontChoice& font);
  /// Gives the text area its background colour.
  void applyBackground(ColourNumber colour);
  /// The text area's font as the font dialog offers it.
  FontChoice currentFont() const;
  /// The text area's background colour.
  ColourNumber currentBackground() const;

signals:
  /// Word wrap went on (true) or off.
  void wordWrapChanged(bool on);
  /// The text became editable (true) or read-only.
  void editingChanged(bool editable);

private:
  void setReadOnly(bool readOnly);

  TextView& m_textArea;
  SettingsStore& m_settings;
  QWidget& m_dialogParent;
  bool m_readOnlyAtStart = false;
};

} // namespace scrivlet
