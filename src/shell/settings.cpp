// The settings file: loaded at start-up when it exists, written at close.
#include "platform/file_names.h"
#include "platform/font_dialog.h"
#include "platform/font_style.h"
#include "platform/ini_file.h"
#include "platform/qt_colour.h"
#include "platform/qt_text.h"
#include "shell/main_window.h"
#include "stores/settings_keys.h"
#include "stores/stored_files.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace scrivlet {
namespace {

constexpr int kDesignedWidth = 715;
constexpr int kDesignedHeight = 400;

/// "red" counts modulo 256: only its lowest byte says whether the text is read-only.
bool isReadOnlyValue(int value) {
  return (static_cast<unsigned>(value) & 0xFFU) != 0;
}

bool isIntervalSeconds(int seconds) {
  return seconds >= 1 && seconds <= 15;
}

/// A stored font size within the sizes the font dialog takes, so that every size the
/// user chose comes back as it was; 0 or less still means the default size. A
/// hand-edited size of thousands of points would show every character as an empty
/// box.
int acceptedFontSize(int pointSize) {
  if (pointSize <= 0) {
    return pointSize;
  }
  return std::clamp(pointSize, kSmallestFontSize, kLargestFontSize);
}

/// A stored window size that fits the screen's available area, never below the
/// window's minimum: a hand-edited size may be far larger than any screen.
QSize sizeOnScreen(const QWidget& window, int width, int height) {
  const QSize available = window.screen()->availableGeometry().size();
  const QSize minimum = window.minimumSize();
  return {std::max(std::min(width, available.width()), minimum.width()),
          std::max(std::min(height, available.height()), minimum.height())};
}

} // namespace

void MainWindow::loadSettings() {
  if (!fileExists(state.settingsPath)) {
    return;
  }
  IniFile settings = settingsFile(state);
  // Working values.
  ColourNumber background = kWhite;
  state.windowWidth = kDesignedWidth;
  state.windowHeight = kDesignedHeight;
  // The keys, in this order.
  FontChoice font;
  font.pointSize = acceptedFontSize(settings.readInteger(kSettingsSection, kFontSizeKey, 0));
  const int styleCode = settings.readInteger(kSettingsSection, kFontStyleKey, 0);
  state.wasMaximized = settings.readInteger(kSettingsSection, kMaximizedKey, state.wasMaximized);
  font.colour = settings.readInteger(kSettingsSection, kFontColourKey, kBlack);
  background = settings.readInteger(kSettingsSection, kBackgroundColourKey, background);
  state.windowWidth = settings.readInteger(kSettingsSection, kWindowWidthKey, kDesignedWidth);
  state.windowHeight = settings.readInteger(kSettingsSection, kWindowHeightKey, kDesignedHeight);
  font.name = qStringFromCp1251(settings.readString(kSettingsSection, kFontNameKey, ""));
  state.readOnlyMode = isReadOnlyValue(settings.readInteger(kSettingsSection, kReadOnlyKey, state.readOnlyMode ? 1 : 0));
  // Read-only mode; "Редактировать текст" is marked while the text is editable.
  state.readOnlyAtStart = state.readOnlyMode;
  m_textArea->setReadOnlyMode(state.readOnlyMode);
  m_toggleEditingAction->setChecked(!state.readOnlyMode);
  // Auto-scroll interval; other values are kept but change neither menu nor timer.
  state.scrollSeconds = settings.readInteger(kSettingsSection, kScrollIntervalKey, state.scrollSeconds);
  if (isIntervalSeconds(state.scrollSeconds)) {
    m_scrollIntervalActions[static_cast<std::size_t>(state.scrollSeconds - 1)]->setChecked(true);
    m_autoScrollTimer->setInterval(state.scrollSeconds * 1000);
  }
  // Start counter, with the occasional purge. A settings file that cannot be
  // written stops the start-up here.
  purgeBookmarkStore();
  // Font and colours; a code outside the table keeps the designed style.
  font.styles = stylesOfCode(styleCode).value_or(currentTextFont().styles);
  applyTextFont(font);
  applyTextBackground(background);
  // Size (within the window's minimum and the screen) and maximized state. The size
  // as loaded stays in the state, so a size cut to the screen differs from it and is
  // written back at close.
  resize(sizeOnScreen(*this, state.windowWidth, state.windowHeight));
  m_maximizeAtStart = state.wasMaximized == 1;
}

void MainWindow::writeSettingsAtClose() {
  IniFile settings = settingsFile(state);
  // The size only of a window that is not maximized, and only when changed.
  const int width = this->width();
  const int height = this->height();
  int maximized = 1;
  if (!isMaximized()) {
    maximized = 0;
    if (width != state.windowWidth || height != state.windowHeight) {
      settings.writeInteger(kSettingsSection, kWindowWidthKey, width);
      settings.writeInteger(kSettingsSection, kWindowHeightKey, height);
    }
  }
  if (maximized != state.wasMaximized) {
    settings.writeInteger(kSettingsSection, kMaximizedKey, maximized);
  }
  settings.writeInteger(kSettingsSection, kScrollIntervalKey, state.scrollSeconds);
  if (state.readOnlyMode != state.readOnlyAtStart) {
    settings.writeInteger(kSettingsSection, kReadOnlyKey, state.readOnlyMode ? 1 : 0);
  }
  if (!m_document.path().empty()) {
    settings.writeString(kSettingsSection, kLastFileKey, m_document.path());
  }
}

void MainWindow::applyTextFont(const FontChoice& choice) {
  QFont font = m_textArea->textFont();
  font.setBold(choice.styles.bold);
  font.setItalic(choice.styles.italic);
  font.setUnderline(choice.styles.underline);
  font.setStrikeOut(choice.styles.strikeOut);
  if (choice.pointSize > 0) {
    font.setPointSize(choice.pointSize);
  } else {
    font.setPointSizeF(QApplication::font().pointSizeF());
  }
  if (!choice.name.isEmpty()) {
    font.setFamily(choice.name);
  }
  m_textArea->setTextFont(font);
  m_textArea->setTextColour(qColorFromNumber(choice.colour, QApplication::palette().color(QPalette::Text)));
}

void MainWindow::applyTextBackground(ColourNumber colour) {
  m_textArea->setBackgroundColour(qColorFromNumber(colour, QApplication::palette().color(QPalette::Base)));
}

FontChoice MainWindow::currentTextFont() const {
  const QFont font = m_textArea->textFont();
  FontChoice choice;
  choice.name = font.family();
  choice.pointSize = font.pointSize();
  if (choice.pointSize <= 0) {
    // A font given in pixels (the designed one): its size in points on this screen.
    choice.pointSize = qRound(font.pixelSize() * 72.0 / m_textArea->widget().logicalDpiY());
  }
  choice.colour = numberFromQColor(m_textArea->textColour());
  choice.styles = FontStyles{font.bold(), font.italic(), font.underline(), font.strikeOut()};
  return choice;
}

ColourNumber MainWindow::currentTextBackground() const {
  return numberFromQColor(m_textArea->backgroundColour());
}

} // namespace scrivlet
