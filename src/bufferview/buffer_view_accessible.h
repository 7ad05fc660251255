#pragma once

// What a screen reader sees of a BufferView: an editable text whose characters are
// the document's, each line end one '\n', with the caret, the selection and where
// each character is drawn.

#include "textbuffer/text_buffer.h"

#include <QAccessibleWidget>

#include <cstddef>

namespace scrivlet {

class BufferView;

/// Registers the factory that gives every BufferView its accessible interface; once
/// per program, however often it is called.
void installBufferViewAccessibility();

/// Where a view's events for screen readers go: Qt's bridge to them unless a test has
/// installed a sink of its own (Qt hands events on only while a screen reader is
/// active, which a test on the offscreen platform cannot make it).
using AccessibleEventSink = void (*)(QAccessibleEvent* event);
/// Installs a test's sink; nullptr restores Qt's bridge.
void installAccessibleEventSink(AccessibleEventSink sink);
/// True while anyone takes the events: working them out costs a count of characters
/// over the text, which no one should pay for when no screen reader listens.
bool isScreenReaderListening();
void tellScreenReader(QAccessibleEvent& event);

class BufferViewAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
  explicit BufferViewAccessible(BufferView* view);

  void* interface_cast(QAccessible::InterfaceType type) override;
  QString text(QAccessible::Text kind) const override;
  QAccessible::State state() const override;

  // QAccessibleTextInterface
  void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
  int selectionCount() const override;
  void addSelection(int startOffset, int endOffset) override;
  void removeSelection(int selectionIndex) override;
  void setSelection(int selectionIndex, int startOffset, int endOffset) override;
  int cursorPosition() const override;
  void setCursorPosition(int position) override;
  QString text(int startOffset, int endOffset) const override;
  int characterCount() const override;
  QRect characterRect(int offset) const override;
  int offsetAtPoint(const QPoint& point) const override;
  void scrollToSubstring(int startIndex, int endIndex) override;
  QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
  BufferView* view() const;
};

} // namespace scrivlet
