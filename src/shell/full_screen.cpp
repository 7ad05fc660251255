// Формат > Во весь экран: the window on the whole screen, the text in a centred
// column of a comfortable reading width, the menu bar out of sight until wanted.
#include "shell/main_window.h"

#include "bookmarks/bookmark_panel.h"
#include "platform/guard.h"
#include "platform/text_view.h"
#include "reading/find_bar.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace scrivlet {
namespace {

/// The reading column's width, in average characters of the text's font.
constexpr int kReadingColumnCharacters = 70;
/// The strip along the top edge of the screen that shows the menu bar when the
/// pointer reaches it.
constexpr int kHotEdgeHeight = 2;
/// How long a window state must last, in milliseconds, before it counts as the
/// window manager's own.
constexpr int kSettledStateDelay = 300;

} // namespace

/// Shows the hidden menu bar of a full-screen window while the reader wants it: from
/// the moment the pointer reaches the top edge until it leaves the bar with no menu
/// open; or from F10 or Alt alone until F10, Alt or Esc is pressed again or a command
/// of the bar runs.
class MenuBarReveal final : public QObject {
public:
  explicit MenuBarReveal(QMainWindow& window)
      : QObject(&window), m_window(window), m_bar(*window.menuBar()), m_hotEdge(new QWidget(&window)) {
    m_hotEdge->setObjectName(QStringLiteral("menuBarHotEdge"));
    m_hotEdge->hide();
    m_window.installEventFilter(this);
    m_hotEdge->installEventFilter(this);
    m_bar.installEventFilter(this);
    connect(&m_bar, &QMenuBar::triggered, this, [this] {
      if (m_active) {
        hideBar();
      }
    });
    for (QMenu* menu : m_bar.findChildren<QMenu*>()) {
      connect(menu, &QMenu::aboutToHide, this, [this] { QTimer::singleShot(0, this, [this] { hideUnlessPointerIsOver(); }); });
    }
  }

  /// Full screen begins: the bar goes out of sight.
  void start() {
    m_active = true;
    qApp->installEventFilter(this);
    hideBar();
  }

  /// Full screen ends: the bar is back for good.
  void stop() {
    m_active = false;
    qApp->removeEventFilter(this);
    m_hotEdge->hide();
    m_shownBy = ShownBy::Nothing;
    m_bar.show();
  }

  bool isShownByKey() const { return m_shownBy == ShownBy::Key; }

  void hideBar() {
    m_shownBy = ShownBy::Nothing;
    m_bar.hide();
    if (m_active) {
      placeHotEdge();
      m_hotEdge->show();
      m_hotEdge->raise();
    }
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!m_active) {
      return false;
    }
    if (watched == &m_window && event->type() == QEvent::Resize) {
      placeHotEdge();
      return false;
    }
    if (watched == m_hotEdge && event->type() == QEvent::Enter) {
      showBar(ShownBy::Pointer);
      return false;
    }
    if (watched == &m_bar && event->type() == QEvent::Leave) {
      QTimer::singleShot(0, this, [this] { hideUnlessPointerIsOver(); });
      return false;
    }
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
      return takeKey(*static_cast<QKeyEvent*>(event));
    }
    if (event->type() == QEvent::MouseButtonPress) {
      // Alt held for a click is not Alt alone.
      m_altAlone = false;
    }
    return false;
  }

private:
  enum class ShownBy { Nothing, Pointer, Key };

  void showBar(ShownBy by) {
    m_shownBy = by;
    m_hotEdge->hide();
    m_bar.show();
  }

  void toggleByKey() {
    if (m_shownBy != ShownBy::Nothing) {
      hideBar();
      return;
    }
    showBar(ShownBy::Key);
  }

  /// A bar the pointer showed goes once the pointer is off it and no menu is open.
  void hideUnlessPointerIsOver() {
    if (!m_active || m_shownBy != ShownBy::Pointer || QApplication::activePopupWidget() != nullptr) {
      return;
    }
    if (m_bar.rect().contains(m_bar.mapFromGlobal(QCursor::pos()))) {
      return;
    }
    hideBar();
  }

  /// F10, and Alt pressed and released with no other key between, show or hide the
  /// bar while the window is the active one and nothing modal is in front of it.
  bool takeKey(const QKeyEvent& key) {
    if (QApplication::activeWindow() != &m_window || QApplication::activeModalWidget() != nullptr ||
        QApplication::activePopupWidget() != nullptr) {
      m_altAlone = false;
      return false;
    }
    if (key.type() == QEvent::KeyRelease) {
      if (key.key() == Qt::Key_Alt && m_altAlone && !key.isAutoRepeat()) {
        m_altAlone = false;
        toggleByKey();
      }
      return false;
    }
    if (key.key() == Qt::Key_Alt) {
      m_altAlone = !key.isAutoRepeat() || m_altAlone;
      return false;
    }
    m_altAlone = false;
    if (key.key() == Qt::Key_F10 && key.modifiers() == Qt::NoModifier) {
      toggleByKey();
      return true;
    }
    return false;
  }

  void placeHotEdge() { m_hotEdge->setGeometry(0, 0, m_window.width(), kHotEdgeHeight); }

  QMainWindow& m_window;
  QMenuBar& m_bar;
  QWidget* m_hotEdge;
  ShownBy m_shownBy = ShownBy::Nothing;
  bool m_altAlone = false;
  bool m_active = false;
};

// Формат > Во весь экран (F11)
void MainWindow::toggleFullScreen() {
  if (isFullScreenOn()) {
    leaveFullScreen();
    return;
  }
  enterFullScreen();
}

void MainWindow::enterFullScreen() {
  if (m_menuBarReveal == nullptr) {
    m_menuBarReveal = new MenuBarReveal(*this);
  }
  m_beforeFullScreen = WindowBeforeFullScreen{normalGeometry(), windowState(), !m_bookmarkPanel->isHidden()};
  m_bookmarkPanel->hide();
  m_textArea->setReadingColumn(kReadingColumnCharacters);
  m_menuBarReveal->start();
  showFullScreen();
  m_toggleFullScreenAction->setChecked(true);
}

void MainWindow::leaveFullScreen() {
  const WindowBeforeFullScreen before = *m_beforeFullScreen;
  m_beforeFullScreen.reset();
  m_menuBarReveal->stop();
  m_textArea->setReadingColumn(0);
  if (before.states.testFlag(Qt::WindowMaximized)) {
    showMaximized();
  } else {
    showNormal();
    setGeometry(before.normalGeometry);
  }
  m_bookmarkPanel->setVisible(before.bookmarkPanelShown);
  m_toggleFullScreenAction->setChecked(false);
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // The window manager may end full screen itself (a key or a menu of its own): the
  // window then comes back as it was, as with F11. The platform reports states as they
  // pass, and a report that was on its way when full screen began may still arrive
  // afterwards: only a state that has lasted a moment counts.
  if (event->type() != QEvent::WindowStateChange || !isFullScreenOn() || isFullScreen()) {
    return;
  }
  QTimer::singleShot(kSettledStateDelay, this, [this] {
    if (isFullScreenOn() && !isFullScreen()) {
      runGuarded([this] { leaveFullScreen(); });
    }
  });
}

void MainWindow::stepBackFromFullScreen() {
  if (!m_findBar->isHidden()) {
    m_findBar->hideAndReturnToText();
    return;
  }
  if (m_menuBarReveal->isShownByKey()) {
    m_menuBarReveal->hideBar();
    return;
  }
  leaveFullScreen();
}

} // namespace scrivlet
