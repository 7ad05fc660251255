#pragma once

// The changes an edit makes to a text, as a view follows them: where the line at the
// top of the screen went, and which stretch to tell a screen reader of.

#include <cstddef>
#include <vector>

namespace scrivlet {

/// One change of a text: at position, `removed` bytes gave way to `inserted` bytes.
/// An edit is a list of them, each in the text as the ones before it left it.
struct EditSpan {
  std::size_t position = 0;
  std::size_t removed = 0;
  std::size_t inserted = 0;

  friend bool operator==(const EditSpan&, const EditSpan&) = default;
};

/// Where a position of the text before the changes is after them. A change at or
/// after the position leaves it; one wholly before it moves it by the bytes it added
/// or took; one that removes it puts it where that change starts.
std::size_t positionAfter(const std::vector<EditSpan>& changes, std::size_t position);

/// The one stretch that holds every change: the bytes [start, oldEnd) of the text
/// before gave way to the bytes [start, newEnd) of the text after. No changes give an
/// empty stretch at the end of the text.
struct ChangedStretch {
  std::size_t start = 0;
  std::size_t oldEnd = 0;
  std::size_t newEnd = 0;

  friend bool operator==(const ChangedStretch&, const ChangedStretch&) = default;
};
ChangedStretch changedStretch(const std::vector<EditSpan>& changes, std::size_t sizeBefore);

} // namespace scrivlet
