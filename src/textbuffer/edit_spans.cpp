#include "textbuffer/edit_spans.h"

#include <algorithm>

namespace scrivlet {

std::size_t positionAfter(const std::vector<EditSpan>& changes, std::size_t position) {
  for (const EditSpan& change : changes) {
    if (position <= change.position) {
      continue;
    }
    if (position < change.position + change.removed) {
      position = change.position;
      continue;
    }
    position = position - change.removed + change.inserted;
  }
  return position;
}

ChangedStretch changedStretch(const std::vector<EditSpan>& changes, std::size_t sizeBefore) {
  if (changes.empty()) {
    return {sizeBefore, sizeBefore, sizeBefore};
  }
  // The bytes after the last one any change touched stay as they were: the stretch
  // ends that many bytes before the end, in the text before as in the text after.
  std::size_t start = sizeBefore;
  std::size_t untouchedTail = sizeBefore;
  std::size_t size = sizeBefore;
  for (const EditSpan& change : changes) {
    start = std::min(start, change.position);
    untouchedTail = std::min(untouchedTail, size - change.position - change.removed);
    size = size - change.removed + change.inserted;
  }
  return {start, std::max(start, sizeBefore - untouchedTail), std::max(start, size - untouchedTail)};
}

} // namespace scrivlet
