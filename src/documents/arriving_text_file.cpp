#include "documents/arriving_text_file.h"

#include <algorithm>

namespace scrivlet {
namespace {

/// Of a head that is not the whole file, the lines whose ends have arrived: a
/// character cut at the end would read as bytes that are not UTF-8. A head without
/// any line end is taken as it is.
std::string_view wholeLinesOf(std::string_view head) {
  const std::size_t lastLineEnd = head.find_last_of("\r\n");
  return lastLineEnd == std::string_view::npos ? head : head.substr(0, lastLineEnd + 1);
}

/// Reads the head of the file.
TextFileReader& readHead(TextFileReader& reader) {
  while (!reader.isComplete() && reader.readBytes() < ArrivingTextFile::kHeadBytes) {
    reader.readNextSlice(std::chrono::steady_clock::duration::zero());
  }
  return reader;
}

std::string_view headOf(const TextFileReader& reader) {
  return reader.isComplete() ? reader.contents() : wholeLinesOf(reader.contents());
}

} // namespace

ArrivingTextFile::ArrivingTextFile(std::unique_ptr<TextFileReader> reader, std::optional<TextEncoding> chosen)
    : m_reader(std::move(reader)), m_format(headOf(readHead(*m_reader)), chosen),
      m_wholeFormat(m_format.headFormat()), m_complete(m_reader->isComplete()) {}

ArrivingTextFile::~ArrivingTextFile() {
  if (m_following.valid()) {
    m_following.wait();
  }
  if (m_telling.valid()) {
    m_telling.wait();
  }
}

void ArrivingTextFile::readMore(std::chrono::steady_clock::duration time) {
  if (m_complete) {
    return;
  }
  if (!m_reader->isComplete()) {
    readNextSlice(time);
    return;
  }
  const auto wait = std::max<std::chrono::steady_clock::duration>(time, std::chrono::milliseconds(1));
  if (m_telling.wait_for(wait) == std::future_status::ready) {
    m_wholeFormat = m_telling.get();
    m_complete = true;
  }
}

void ArrivingTextFile::readNextSlice(std::chrono::steady_clock::duration time) {
  // The format reads the bytes on its thread: they must stay where they are.
  if (m_reader->nextPartMovesContents()) {
    waitForFollowing();
  }
  try {
    m_reader->readNextSlice(time);
  } catch (...) {
    m_failed = true;
    throw;
  }
  // The window goes on indexing meanwhile; the bytes the format is given no longer
  // change. What arrived last is checked once what came before it is.
  if (m_reader->isComplete()) {
    m_telling = std::async(std::launch::async,
                           [this, whole = arrived(), following = std::move(m_following)]() mutable {
                             if (following.valid()) {
                               following.get();
                             }
                             return m_format.finish(whole);
                           });
  } else if (arrived().size() - m_givenToFormat >= kFollowPiece &&
             (!m_following.valid() || m_following.wait_for(std::chrono::seconds(0)) == std::future_status::ready)) {
    waitForFollowing();
    m_givenToFormat = arrived().size();
    m_following = std::async(std::launch::async, [this, bytes = arrived()] { m_format.follow(bytes); });
  }
}

void ArrivingTextFile::waitForFollowing() {
  if (m_following.valid()) {
    m_following.get();
  }
}

} // namespace scrivlet
