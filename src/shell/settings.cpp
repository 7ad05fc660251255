// The settings file: loaded at start-up when it exists, written at close.
#include "platform/font_dialog.h"
#include "platform/font_style.h"
#include "platform/qt_text.h"
#include "reading/appearance.h"
#include "reading/auto_scroll.h"
#include "shell/main_window.h"

#include <QScreen>

#include <algorithm>

namespace scrivlet {
namespace {

constexpr int kDesignedWidth = 715;
constexpr int kDesignedHeight = 400;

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
  if (!m_settings.exists()) {
    return;
  }
  // Working values.
  ColourNumber background = kWhite;
  m_placementAtStart.width = kDesignedWidth;
  m_placementAtStart.height = kDesignedHeight;
  // The keys, in this order.
  FontChoice font;
  font.pointSize = acceptedFontSize(m_settings.fontSize(0));
  const int styleCode = m_settings.fontStyleCode(0);
  m_placementAtStart.maximized = m_settings.maximized(m_placementAtStart.maximized);
  font.colour = m_settings.fontColour(kBlack);
  background = m_settings.backgroundColour(background);
  m_placementAtStart.width = m_settings.windowWidth(kDesignedWidth);
  m_placementAtStart.height = m_settings.windowHeight(kDesignedHeight);
  font.name = qStringFromCp1251(m_settings.fontName(""));
  // Read-only mode, which Текст > Редактировать текст shows.
  m_appearance->restoreReadOnly(m_settings.readOnly(m_appearance->isReadOnly() ? 1 : 0));
  // Auto-scroll interval; other values are kept but change neither menu nor timer.
  m_autoScroll->restoreInterval(m_settings.scrollInterval(m_autoScroll->intervalSeconds()));
  // Start counter, with the occasional purge. A settings file that cannot be
  // written stops the start-up here.
  purgeBookmarkStore();
  // Font and colours; a code outside the table keeps the designed style.
  font.styles = stylesOfCode(styleCode).value_or(m_appearance->currentFont().styles);
  m_appearance->applyFont(font);
  m_appearance->applyBackground(background);
  // Night mode, kept in a key of its own beside the reader's colours.
  m_appearance->restoreNightMode(m_settings.nightMode(0));
  // Size (within the window's minimum and the screen) and maximized state. The size
  // as loaded is kept, so a size cut to the screen differs from it and is written
  // back at close.
  resize(sizeOnScreen(*this, m_placementAtStart.width, m_placementAtStart.height));
  m_maximizeAtStart = m_placementAtStart.maximized == 1;
}

void MainWindow::writeSettingsAtClose() {
  // The size only of a window that is not maximized, and only when changed. A
  // full-screen window counts as the window it will be again when full screen ends.
  const QSize size = isFullScreenOn() ? m_beforeFullScreen->normalGeometry.size() : this->size();
  const bool isWindowMaximized =
      isFullScreenOn() ? m_beforeFullScreen->states.testFlag(Qt::WindowMaximized) : isMaximized();
  const int width = size.width();
  const int height = size.height();
  int maximized = 1;
  if (!isWindowMaximized) {
    maximized = 0;
    if (width != m_placementAtStart.width || height != m_placementAtStart.height) {
      m_settings.writeWindowWidth(width);
      m_settings.writeWindowHeight(height);
    }
  }
  if (maximized != m_placementAtStart.maximized) {
    m_settings.writeMaximized(maximized);
  }
  m_settings.writeScrollInterval(m_autoScroll->intervalSeconds());
  if (m_appearance->isReadOnlyChangedSinceStart()) {
    m_settings.writeReadOnly(m_appearance->isReadOnly());
  }
  if (!m_document.path().empty()) {
    m_settings.writeLastFile(m_document.path());
  }
}

} // namespace scrivlet
