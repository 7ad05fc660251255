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

} // namespace

ArrivingTextFile::ArrivingTextFile(std::unique_ptr<TextFileReader> reader, std::optional<TextEncoding> chosen)
    : m_reader(std::move(reader)), m_chosen(chosen) {
  while (!m_reader->isComplete() && m_reader->readBytes() < kHeadBytes) {
    m_reader->readNextSlice(std::chrono::steady_clock::duration::zero());
  }
  const std::string_view head = m_reader->isComplete() ? arrived() : wholeLinesOf(arrived());
  m_headFormat = readTextFileInFirstOf(head, {m_chosen}).format;
  m_wholeFormat = m_headFormat;
  m_complete = m_reader->isComplete();
}

ArrivingTextFile::~ArrivingTextFile() {
  if (m_telling.valid()) {
    m_telling.wait();
  }
}

void ArrivingTextFile::readMore(std::chrono::steady_clock::duration time) {
  if (m_complete) {
    return;
  }
  if (!m_reader->isComplete()) {
    try {
      m_reader->readNextSlice(time);
    } catch (...) {
      m_failed = true;
      throw;
    }
    if (m_reader->isComplete()) {
      // One pass over the whole file, which need not hold up the window: the bytes
      // no longer change, and the text goes on being indexed meanwhile.
      m_telling = std::async(std::launch::async, [bytes = arrived(), chosen = m_chosen] {
        return readTextFileInFirstOf(bytes, {chosen}).format;
      });
    }
    return;
  }
  const auto wait = std::max<std::chrono::steady_clock::duration>(time, std::chrono::milliseconds(1));
  if (m_telling.wait_for(wait) == std::future_status::ready) {
    m_wholeFormat = m_telling.get();
    m_complete = true;
  }
}

} // namespace scrivlet
