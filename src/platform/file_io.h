#pragma once

// Whole-file reading and safe replacement of files. Every write of the program
// (documents, encrypted documents, code texts, INI files) goes through
// AtomicFileWriter, so a failed write never destroys the file that was there.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace scrivlet {

/// Reads a whole file. Throws ScrivletError
/// `Cannot open file "<path>". <reason>` when it cannot be opened or read.
std::string readWholeFile(std::string_view path);

/// Checks that a path names a regular file that can be opened for reading (not a
/// folder, a device or a pipe, which reading would never finish). Throws
/// ScrivletError `Cannot open file "<path>". <reason>`, as readWholeFile would.
void checkReadableRegularFile(std::string_view path);

/// The size of a file in bytes, or nothing when it cannot be examined.
std::optional<std::uint64_t> fileSize(std::string_view path);

/// Writes a file under a temporary name in the target's folder and puts it in
/// place only when complete (commit). An existing target keeps its permissions;
/// a new one gets newFileMode (less the umask). Until commit the target is untouched;
/// destroying an uncommitted writer removes the temporary file.
class AtomicFileWriter {
public:
  enum class NewFileMode : mode_t { Shared = 0666, OwnerOnly = 0600 };

  /// Throws ScrivletError `Cannot create file "<path>". <reason>`.
  explicit AtomicFileWriter(std::string path, NewFileMode newFileMode = NewFileMode::Shared);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  /// Appends bytes. Throws ScrivletError `Cannot write file "<path>". <reason>`.
  void write(std::string_view bytes);

  /// Flushes to disk and replaces the target. Throws ScrivletError on failure;
  /// the target is then unchanged.
  void commit();

  const std::string& path() const { return m_path; }

private:
  [[noreturn]] void fail(const char* what, int error);

  std::string m_path;
  std::string m_temporaryName; // native
  int m_descriptor = -1;
  bool m_committed = false;
};

/// Writes a whole file through AtomicFileWriter.
void writeWholeFile(const std::string& path, std::string_view bytes,
                    AtomicFileWriter::NewFileMode newFileMode = AtomicFileWriter::NewFileMode::Shared);

} // namespace scrivlet
