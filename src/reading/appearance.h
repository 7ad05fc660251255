#pragma once

// How the text area looks and whether it takes edits: its font and colours (chosen
// in the platform's dialogs and kept in the settings file), night mode, word wrap,
// read-only mode and Выделить текст. The window's menu and panels follow its signals.
//
// Night mode shows light text on a dark background without touching the colours the
// reader chose: they stay in the settings file and here, a font or background
// chosen meanwhile is stored and kept as the reader's, and they show again when
// night mode ends. A font's name, size and styles show at once.

#include "platform/colour.h"
#include "platform/dialogs.h"
#include "platform/window_look.h"

#include <QColor>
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
  /// Формат > Ночной режим (F8): night mode on or off, written to the settings file
  /// and then shown; a write that fails changes nothing.
  void toggleNightMode();
  /// Night mode as the settings file holds it at start-up (only 1 means on).
  void restoreNightMode(int storedValue);
  bool isNightMode() const { return m_lighting == Lighting::Night; }
  Lighting lighting() const { return m_lighting; }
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
  /// The text area's font as the font dialog offers it, in the reader's colour also
  /// while night mode shows another.
  FontChoice currentFont() const;
  /// The reader's background colour, also while night mode shows another.
  ColourNumber currentBackground() const;

signals:
  /// Word wrap went on (true) or off.
  void wordWrapChanged(bool on);
  /// The text became editable (true) or read-only.
  void editingChanged(bool editable);
  /// Night mode went on (Lighting::Night) or off: the panels around the text follow.
  void lightingChanged(Lighting lighting);

private:
  void setReadOnly(bool readOnly);
  void setLighting(Lighting lighting);
  /// Gives the text area the reader's colours, or the night ones.
  void showColours();

  TextView& m_textArea;
  SettingsStore& m_settings;
  QWidget& m_dialogParent;
  bool m_readOnlyAtStart = false;
  Lighting m_lighting = Lighting::Day;
  QColor m_textColour;       ///< the reader's font colour
  QColor m_backgroundColour; ///< the reader's background colour
};

} // namespace scrivlet
