/*
 * Answers Qt's accessibility queries about a BufferView by translating between two ways of
 * counting: Qt's int character offsets and the view's byte positions. A factory registered with
 * QAccessible creates the interface for a view. Queries then fetch the buffer from the view
 * afresh, and convert through the view's CharacterOffsets, whose kept line offsets they share.
 * Without a buffer, offset queries give empty results and setters do nothing. Events travel the
 * other way, through tellScreenReader, to Qt or to the installed sink.
 */
#include "bufferview/buffer_view_accessible.h"

#include "bufferview/buffer_view.h"

#include <QAccessible>

#include <algorithm>
#include <mutex>

namespace scrivlet {

namespace {

// Qt asks with the object's own class name first and then with those of its base classes, so a
// subclass such as TextBox gets this interface too. The name check is what makes the static_cast
// valid.
QAccessibleInterface* bufferViewFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("scrivlet::BufferView") && object != nullptr && object->isWidgetType()) {
    return new BufferViewAccessible(static_cast<BufferView*>(object));
  }
  return nullptr;
}

} // namespace

void installBufferViewAccessibility() {
  static std::once_flag installed;
  std::call_once(installed, [] { QAccessible::installFactory(bufferViewFactory); });
}

namespace {

AccessibleEventSink g_accessibleEventSink = nullptr;

} // namespace

void installAccessibleEventSink(AccessibleEventSink sink) {
  g_accessibleEventSink = sink;
}

bool isScreenReaderListening() {
  return g_accessibleEventSink != nullptr || QAccessible::isActive();
}

void tellScreenReader(QAccessibleEvent& event) {
  if (g_accessibleEventSink != nullptr) {
    g_accessibleEventSink(&event);
    return;
  }
  QAccessible::updateAccessibility(&event);
}

namespace {

// The minimum is taken in 64 bits, before the cast: an offset of 3000000000 becomes 2147483647 and
// not a negative int.
int clampedOffset(std::uint64_t offset) {
  return static_cast<int>(std::min<std::uint64_t>(offset, INT_MAX));
}

// A negative offset means the start of the text. Cast directly, -1 would become a huge number,
// which positionOf answers with the end.
std::uint64_t unsignedOffset(int offset) {
  return static_cast<std::uint64_t>(std::max(offset, 0));
}

} // namespace

BufferViewAccessible::BufferViewAccessible(BufferView* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

// Gives a non-const view even from const queries, which need it because converting offsets may
// extend the kept ones.
BufferView* BufferViewAccessible::view() const {
  return static_cast<BufferView*>(widget());
}

void* BufferViewAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TextInterface) {
    // The caller gets a void* and casts it back to the text interface, so the pointer must be
    // adjusted to that base here, before its type is lost.
    return static_cast<QAccessibleTextInterface*>(this);
  }
  return QAccessibleWidget::interface_cast(type);
}

QString BufferViewAccessible::text(QAccessible::Text kind) const {
  if (kind == QAccessible::Value) {
    // The line of the caret: the whole text of a large document would be too much.
    const TextBuffer* buffer = view()->buffer();
    return buffer != nullptr ? buffer->lineText(buffer->lineOf(view()->caretPosition())) : QString();
  }
  return QAccessibleWidget::text(kind);
}

QAccessible::State BufferViewAccessible::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  state.editable = !view()->isReadOnly();
  state.readOnly = view()->isReadOnly();
  state.multiLine = true;
  state.selectableText = true;
  return state;
}

// Both results are zeroed first, so each early return leaves an empty range. Index 0 is the sole
// selection there can be.
void BufferViewAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
  *startOffset = 0;
  *endOffset = 0;
  const TextBuffer* buffer = view()->buffer();
  if (selectionIndex != 0 || buffer == nullptr || !view()->hasSelection()) {
    return;
  }
  // The range is in bytes. In UTF-8 "é", CR LF, "b", the "b" is bytes 4 to 5 but characters 2 to
  // 3.
  const ByteRange range = view()->selection();
  *startOffset = clampedOffset(view()->characterOffsets().offsetOf(*buffer, range.start));
  *endOffset = clampedOffset(view()->characterOffsets().offsetOf(*buffer, range.end));
}

int BufferViewAccessible::selectionCount() const {
  return view()->hasSelection() ? 1 : 0;
}

// The view holds one selection, so adding one replaces it.
void BufferViewAccessible::addSelection(int startOffset, int endOffset) {
  setSelection(0, startOffset, endOffset);
}

void BufferViewAccessible::removeSelection(int selectionIndex) {
  if (selectionIndex == 0) {
    // The caret is set to where it already stands, counting on setCaretPosition to drop the
    // selection.
    view()->setCaretPosition(view()->caretPosition());
  }
}

void BufferViewAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
  const TextBuffer* buffer = view()->buffer();
  if (selectionIndex != 0 || buffer == nullptr) {
    return;
  }
  CharacterOffsets& offsets = view()->characterOffsets();
  view()->setSelection(offsets.positionOf(*buffer, unsignedOffset(startOffset)),
                       offsets.positionOf(*buffer, unsignedOffset(endOffset)));
}

int BufferViewAccessible::cursorPosition() const {
  const TextBuffer* buffer = view()->buffer();
  return buffer != nullptr ? clampedOffset(view()->characterOffsets().offsetOf(*buffer, view()->caretPosition())) : 0;
}

void BufferViewAccessible::setCursorPosition(int position) {
  const TextBuffer* buffer = view()->buffer();
  if (buffer != nullptr) {
    view()->setCaretPosition(view()->characterOffsets().positionOf(*buffer, unsignedOffset(position)));
  }
}

QString BufferViewAccessible::text(int startOffset, int endOffset) const {
  const TextBuffer* buffer = view()->buffer();
  // An empty or reversed range gives no text. A start below 0 passes: -5 to 3 reads the first
  // three characters.
  if (buffer == nullptr || startOffset >= endOffset) {
    return {};
  }
  CharacterOffsets& offsets = view()->characterOffsets();
  return buffer->text(offsets.positionOf(*buffer, unsignedOffset(startOffset)),
                      offsets.positionOf(*buffer, unsignedOffset(endOffset)));
}

int BufferViewAccessible::characterCount() const {
  const TextBuffer* buffer = view()->buffer();
  // The offset of the end is the count. Lines already covered by kept offsets are not counted
  // again.
  return buffer != nullptr ? clampedOffset(view()->characterOffsets().offsetOf(*buffer, buffer->size())) : 0;
}

QRect BufferViewAccessible::characterRect(int offset) const {
  const TextBuffer* buffer = view()->buffer();
  if (buffer == nullptr) {
    return {};
  }
  const QRect local = view()->characterRect(view()->characterOffsets().positionOf(*buffer, unsignedOffset(offset)));
  // Tested before mapping, so that an empty rectangle is not given a place on the screen.
  if (local.isEmpty()) {
    return {};
  }
  return QRect(view()->viewport()->mapToGlobal(local.topLeft()), local.size());
}

int BufferViewAccessible::offsetAtPoint(const QPoint& point) const {
  const TextBuffer* buffer = view()->buffer();
  if (buffer == nullptr) {
    return -1;
  }
  // The reverse of characterRect: screen to viewport, then byte position, then character offset.
  const std::size_t position = view()->positionAt(view()->viewport()->mapFromGlobal(point));
  return clampedOffset(view()->characterOffsets().offsetOf(*buffer, position));
}

void BufferViewAccessible::scrollToSubstring(int startIndex, int endIndex) {
  const TextBuffer* buffer = view()->buffer();
  if (buffer != nullptr) {
    CharacterOffsets& offsets = view()->characterOffsets();
    view()->setSelection(offsets.positionOf(*buffer, unsignedOffset(startIndex)),
                         offsets.positionOf(*buffer, unsignedOffset(endIndex)));
  }
}

QString BufferViewAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
  *startOffset = offset;
  *endOffset = offset;
  return {};
}

} // namespace scrivlet
