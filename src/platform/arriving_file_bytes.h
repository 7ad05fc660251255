#pragma once

// A file's bytes as they arrive while it is read, for a text view that shows the
// start of a document before the whole file is in.

#include <chrono>
#include <cstdint>
#include <string_view>

namespace scrivlet {

/// A file's bytes while they are being read, for a view that shows the start of a
/// document before the whole file is in.
class ArrivingFileBytes {
public:
  virtual ~ArrivingFileBytes() = default;

  /// Every byte read so far, a byte-order mark included. Bytes once read never
  /// change, but more may follow, and until isComplete the view of them may move
  /// (a file that grew while it was read needs more room).
  virtual std::string_view arrived() const = 0;
  /// True once the whole file is read and nothing more will arrive.
  virtual bool isComplete() const = 0;
  /// Reads more for about the time given, at least one part; throws ScrivletError
  /// when the file cannot be read on or holds more than a document may take.
  virtual void readMore(std::chrono::steady_clock::duration time) = 0;
  /// How many bytes the whole file is expected to hold.
  virtual std::uint64_t expectedSize() const = 0;

protected:
  ArrivingFileBytes() = default;
  ArrivingFileBytes(const ArrivingFileBytes&) = default;
  ArrivingFileBytes& operator=(const ArrivingFileBytes&) = default;
};

} // namespace scrivlet
