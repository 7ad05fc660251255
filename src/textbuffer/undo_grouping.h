#pragma once

// Which edits undo together. A user who types a word expects one Undo to take the
// whole run back, not a letter at a time; anything else undoes on its own.

#include <QStringView>

#include <cstddef>
#include <optional>

namespace scrivlet {

/// Where an edit comes from, as far as undo cares.
enum class EditOrigin {
  Typing,  ///< a key the user typed (a character, or Enter)
  Command, ///< anything else: paste, drop, replace, a command's change
};

/// True when the text is one character: one UTF-16 unit, a surrogate pair, or a line
/// end (a lone '\n' or '\r', or "\r\n").
inline bool isOneCharacter(QStringView text) {
  if (text.size() == 1) {
    return true;
  }
  if (text.size() != 2) {
    return false;
  }
  return (text[0].isHighSurrogate() && text[1].isLowSurrogate()) || (text[0] == u'\r' && text[1] == u'\n');
}

/// True when an insert joins the undo step of the typing before it: it is one typed
/// character, and it lands where the last typed character ended (typingEnd). The
/// buffer forgets typingEnd (the run is broken) at a pause, a caret move, or any
/// other edit, undo and redo included.
inline bool continuesTyping(std::optional<std::size_t> typingEnd, EditOrigin origin, std::size_t position,
                            QStringView text) {
  return typingEnd.has_value() && origin == EditOrigin::Typing && isOneCharacter(text) && position == *typingEnd;
}

} // namespace scrivlet
