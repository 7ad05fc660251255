#include "shell/help_window.h"
#include "shell/keep_awake.h"
#include "shell/main_window.h"

#include "platform/guard.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>

namespace scrivlet {

using namespace Qt::StringLiterals;

namespace {

/// Sees every key of the main window and of the bookmarked-files window before
/// their controls do: F6 goes to handleShortcut whatever the modifier keys, and a
/// key that is a main-menu shortcut reaches the menu even where the focused
/// control has a use of its own for it (the editable text area takes Ctrl+A).
/// Stands aside while a modal window or a popup menu is shown.
class ShortcutFilter final : public QObject {
public:
  explicit ShortcutFilter(MainWindow& form) : QObject(&form), m_form(form) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) {
      return QObject::eventFilter(watched, event);
    }
    if (!isFormAcceptingInput()) {
      return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::KeyPress) {
      return takeKeyPress(*key);
    }
    if (key->key() == Qt::Key_F6) {
      // Claimed here so that no shortcut takes it; the key press that follows goes
      // to handleShortcut.
      key->accept();
      return true;
    }
    if (isMenuShortcut(*key)) {
      // Left unaccepted: no control overrides it, the menu shortcut runs.
      key->ignore();
      return true;
    }
    return false;
  }

private:
  bool takeKeyPress(QKeyEvent& key) {
    bool taken = false;
    runGuarded([this, &key, &taken] { taken = m_form.handleShortcut(key.key(), key.modifiers()); });
    if (taken) {
      key.accept();
    }
    return taken;
  }

  /// The main window takes keys while it or the bookmarked-files window is the
  /// active window, and no modal window or popup menu is in front of them.
  bool isFormAcceptingInput() const {
    if (QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr) {
      return false;
    }
    const QWidget* active = QApplication::activeWindow();
    if (active == nullptr) {
      return false;
    }
    return active == &m_form || (active->objectName() == u"BookmarkedFilesWindow"_s && active->parentWidget() == &m_form);
  }

  bool isMenuShortcut(const QKeyEvent& key) const {
    const QKeySequence pressed(key.keyCombination());
    const auto actions = m_form.findChildren<QAction*>(Qt::FindDirectChildrenOnly);
    for (const QAction* action : actions) {
      if (!action->shortcut().isEmpty() && action->shortcut() == pressed) {
        return true;
      }
    }
    return false;
  }

  MainWindow& m_form;
};

} // namespace

void MainWindow::installShortcutFilter() {
  qApp->installEventFilter(new ShortcutFilter(*this));
}

// Every key press of the window, before the menu shortcuts.
bool MainWindow::handleShortcut(int key, Qt::KeyboardModifiers /*modifiers*/) {
  // Esc steps back out of full screen, the find bar first; in the main window only.
  if (key == Qt::Key_Escape && isFullScreenOn() && QApplication::activeWindow() == this) {
    stepBackFromFullScreen();
    return true;
  }
  // F6 belongs to the main window whatever the modifier keys; it opens the
  // selected bookmark only while the bookmark panel is shown.
  if (key != Qt::Key_F6) {
    // Any other key goes on to the menu shortcuts.
    return false;
  }
  if (!m_bookmarkPanel->isHidden()) {
    m_bookmarkPanel->openSelectedBookmark();
  }
  return true;
}

// Keep-awake tick, every 58 seconds for the life of the window.
void MainWindow::keepSessionAwake() {
  if (m_keepAwake == nullptr) {
    m_keepAwake = new KeepAwake(this);
  }
  m_keepAwake->registerUserActivity();
}

// Справка
void MainWindow::showHelp() {
  HelpWindow form(this);
  runModal(form);
}

} // namespace scrivlet
