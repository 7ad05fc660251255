#pragma once

// Reading whole files, and the one way every file of the program is written:
// documents, encrypted documents, code texts, the settings file, the bookmark store
// and the output of scrivlet-crypt all go through AtomicFileWriter.
//
// Reading
// - Only regular files are read, after following symbolic links. A device, a FIFO,
//   a socket or a folder gets `Cannot open file "<path>". <reason>` before a single
//   byte is read, and opening never waits for a FIFO's writer.
// - A whole-file read stops at the caller's limit, whatever size the file claims
//   (files under /proc claim none, a file may grow while it is read).
//
// Writing
// - The target is the file that a symbolic link finally names; the link stays a
//   link and the file it points to receives the new content.
// - A target that is not a regular file (a device such as /dev/null, a FIFO, a
//   socket, a folder) is never written or replaced: `Cannot create file "<path>".
//   <reason>`, and nothing is written anywhere.
// - An existing file whose permission bits deny us writing stays as it is, even
//   where its folder would let us replace it: the user protected it.
// - The usual way: the whole content goes to a temporary file beside the target,
//   is flushed to disk and only then renamed over the target. The temporary file
//   takes the target's mode, owner and group (a new file: the requested mode less
//   the umask). A failed write leaves the old file whole, and no temporary file
//   stays behind.
// - Where a rename cannot keep what the user has, the file is rewritten in place:
//   when it has more than one hard link (a rename would part this name from the
//   others, which would keep the old text), when its owner or group cannot be given
//   to a new file (a shared document would change hands), and when its folder does
//   not let us create the temporary file while the file itself is writable (the
//   user may change the file, just not the folder). The content is gathered in full
//   in an unnamed temporary file first, the space for it is reserved in the target,
//   and only then is it copied over the old bytes and the file cut to its new
//   length. So a refused or failed write still changes nothing; only a crash or an
//   I/O error in the middle of that last copy can leave a mixed file, which is the
//   price of keeping the file's identity.
// - A rewrite in place holds the exclusive lock of the target file itself
//   (platform/file_lock.h) from the first byte it copies until the file is cut and
//   flushed, so two writers in place (two scrivlet-crypt runs onto one hard-linked
//   output, a save beside them) take turns and the file holds one of their contents
//   whole, never a mix. A writer that finds the lock held waits as its LockWait says
//   (a window keeps painting, the tool sleeps); after 5 seconds it gives up with
//   `Cannot write file "<path>". <reason>` (LockTimeout) and the file stays as the
//   other writer leaves it. The rename path needs no lock: each writer's file is
//   whole, and the last rename wins. No lock file is ever made.
// - Overwrite::Never (scrivlet-crypt without --force) never replaces anything: a
//   target that exists when the writer is made, or that appears before commit,
//   throws TargetExists, and the rename that puts the file in place refuses to
//   replace a name that appeared meanwhile.

#include "platform/error.h"
#include "platform/file_lock.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace scrivlet {

/// Thrown by readWholeFile when a file holds more bytes than the reader's limit.
class FileTooLarge : public ScrivletError {
public:
  using ScrivletError::ScrivletError;
};

/// Thrown by an AtomicFileWriter with Overwrite::Never when something exists at
/// the target's name, or appeared there before commit.
class TargetExists : public ScrivletError {
public:
  using ScrivletError::ScrivletError;
};

/// Opens a regular file (after following links) for reading and returns its
/// descriptor, which the caller closes. Never waits on a FIFO. Throws ScrivletError
/// `Cannot open file "<path>". <reason>` for anything that is not a regular file.
int openRegularFileForReading(std::string_view path);

/// Asks the system to back a large buffer that is about to be filled with large
/// pages where it can: on some machines the first touch of every small page costs
/// more than reading a file into it. Small buffers, and systems that do not take the
/// advice, are left as they are.
void preferLargePages(char* buffer, std::size_t size);

/// Reads a whole regular file of at most maxBytes bytes. Throws ScrivletError
/// `Cannot open file "<path>". <reason>` when it cannot be opened or read or is not
/// a regular file, and FileTooLarge when it holds more than maxBytes bytes (the read
/// stops there).
std::string readWholeFile(std::string_view path, std::uint64_t maxBytes);

/// Checks that a path names a regular file that can be opened for reading (not a
/// folder, a device or a pipe, which reading would never finish). Throws
/// ScrivletError `Cannot open file "<path>". <reason>`, as readWholeFile would.
void checkReadableRegularFile(std::string_view path);

/// Reads a whole regular file a part at a time, so that a long read can let the
/// window paint between parts. Failures throw as readWholeFile's do, FileTooLarge
/// as soon as the parts pass maxBytes.
class WholeFileReader {
public:
  /// Opens the file; anything but a regular file is refused.
  WholeFileReader(std::string_view path, std::uint64_t maxBytes);
  ~WholeFileReader();
  WholeFileReader(const WholeFileReader&) = delete;
  WholeFileReader& operator=(const WholeFileReader&) = delete;

  /// The file's size when it was opened; it may change while it is read.
  std::uint64_t expectedSize() const { return m_expectedSize; }
  /// Appends the next part of the file to the contents and returns it; at the end
  /// of the file, returns an empty part and the reader is complete.
  std::string_view readNextPart();
  bool isComplete() const { return m_descriptor < 0; }
  std::size_t readBytes() const { return m_filled; }
  /// The bytes read so far; the reader is left empty.
  std::string takeContents();

private:
  void close();

  std::string m_path;
  std::uint64_t m_maxBytes;
  int m_descriptor = -1;
  std::uint64_t m_expectedSize = 0;
  std::string m_contents; ///< read bytes, then room for more
  std::size_t m_filled = 0;
};

/// The size of a file in bytes, or nothing when it cannot be examined.
std::optional<std::uint64_t> fileSize(std::string_view path);

/// A file name in the system's own bytes, as a command line gives it, for writers
/// that never store the name in a 1251 file.
struct NativeFileName {
  std::string bytes;
};

/// Whether a writer may replace a file that exists at its target.
enum class Overwrite { Allowed, Never };

/// Writes a file by the policy above. Until commit the target is untouched;
/// destroying an uncommitted writer removes what it made.
class AtomicFileWriter {
public:
  enum class NewFileMode : mode_t { Shared = 0666, OwnerOnly = 0600 };

  /// path is a program (1251) path. Throws ScrivletError
  /// `Cannot create file "<path>". <reason>`.
  explicit AtomicFileWriter(std::string path, NewFileMode newFileMode = NewFileMode::Shared);
  /// The same for a native name; messages name it as it is. With Overwrite::Never,
  /// throws TargetExists when anything is at that name already.
  AtomicFileWriter(NativeFileName name, NewFileMode newFileMode, Overwrite overwrite);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  /// Appends bytes. Throws ScrivletError `Cannot write file "<path>". <reason>`.
  void write(std::string_view bytes);

  /// Flushes to disk and puts the content in place. Throws ScrivletError on
  /// failure (TargetExists when Overwrite::Never finds the name taken); the target
  /// is then unchanged.
  void commit();
  /// The same; a rewrite in place waits for another writer's lock as wait says,
  /// and throws LockTimeout when its patience runs out.
  void commit(const LockWait& wait);

  /// The native name of the temporary file beside the target while one exists;
  /// empty when the file is rewritten in place (its staging file has no name).
  /// A program that ends on a signal removes this name first.
  const std::string& temporaryName() const { return m_temporaryName; }

private:
  void open(NewFileMode newFileMode);
  void start(NewFileMode newFileMode);
  void discard() noexcept;
  bool startTemporaryFileBeside(bool targetExists, uid_t owner, gid_t group, mode_t mode);
  void startInPlace();
  void commitByRename();
  void commitInPlace(const LockWait& wait);
  [[noreturn]] void fail(const char* what, int error) const;

  std::string m_displayName; // UTF-8, for messages
  std::string m_nativeName;  // as given
  std::string m_targetName;  // native, symbolic links followed
  Overwrite m_overwrite = Overwrite::Allowed;
  std::string m_temporaryName; // native; empty when there is none
  int m_descriptor = -1;       // the temporary or staging file
  int m_targetDescriptor = -1; // the target, when rewritten in place
  std::uint64_t m_written = 0;
  bool m_committed = false;
};

/// Writes a whole file through AtomicFileWriter; a rewrite in place waits for
/// another writer's lock as wait says.
void writeWholeFile(const std::string& path, std::string_view bytes,
                    AtomicFileWriter::NewFileMode newFileMode = AtomicFileWriter::NewFileMode::Shared,
                    const LockWait& wait = {});

} // namespace scrivlet
