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
// - The usual way: the whole content goes to an unnamed file in the target's
//   folder (O_TMPFILE), which no other process can reach and which vanishes with
//   the process, whatever ends it. Before the first byte is written, the file takes
//   the target's owner, group, mode, access ACL and user.* attributes (security.*
//   and trusted.* are left to the system: a new file gets its own). A new target's
//   file takes what open itself gives a new file: the requested mode less the
//   umask, or the folder's default ACL. At commit the file is flushed to disk,
//   given a temporary name (a link through /proc/self/fd) and at once renamed over
//   the target, and then the folder is flushed, so that the new name survives a
//   power cut. Nothing runs between the link and the rename: only a process killed
//   in that instant leaves a file behind, one named temporary file. A failed write
//   leaves the old file whole and nothing else.
// - Where the system makes no unnamed files or /proc is missing, a named temporary
//   file beside the target takes the unnamed file's part. It is created readable by
//   its owner only and stays so while it fills (with the target's ACL in it, but
//   masked); it takes its mode at commit, before the rename. A process killed before
//   commit leaves that file.
// - All names are used relative to the folder's descriptor, so a path as long as
//   the system accepts is written; temporary names are 16 bytes.
// - Where a rename cannot keep what the user has, the file is rewritten in place:
//   when it has more than one hard link (a rename would part this name from the
//   others, which would keep the old text), when its owner or group cannot be given
//   to a new file (a shared document would change hands), when its ACL or one of
//   its user.* attributes cannot be read or given to a new file (it would be lost
//   without a word), and when its folder does not let us create the new file
//   while the file itself is writable (the user may change the file, just not the
//   folder). The content is gathered in full in an unnamed temporary file first,
//   the space for it is reserved in the target, and only then is it copied over
//   the old bytes and the file cut to its new length. So a refused or failed write
//   still changes nothing; only a crash or an I/O error in the middle of that last
//   copy can leave a mixed file, which is the price of keeping the file's identity.
// - A rewrite in place holds the exclusive lock of the target file itself
//   (platform/file_lock.h) from the first byte it copies until the file is cut and
//   flushed, so two writers in place (two scrivlet-crypt runs onto one hard-linked
//   output, a save beside them) take turns and the file holds one of their contents
//   whole, never a mix. A writer that finds the lock held waits as its LockWait says
//   (a window keeps painting, the tool sleeps); after 5 seconds it gives up with
//   `Cannot write file "<path>". <reason>` (LockTimeout) and the file stays as the
//   other writer leaves it. The rename path needs no lock: each writer's file is
//   whole, and the last rename wins. The INI files take a lock of their own: every
//   change holds their folder's lock from its read to its rename, so that two
//   windows never undo each other's keys (platform/ini_file.h). No lock file is
//   ever made.
// - Overwrite::Never (scrivlet-crypt without --force) never replaces anything: a
//   target that exists when the writer is made, or that appears before commit,
//   throws TargetExists. The unnamed file is linked straight onto the final name,
//   which refuses a name that appeared meanwhile (the named temporary file's
//   rename refuses it the same way).

#include "platform/error.h"
#include "platform/file_lock.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

struct stat;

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
  /// True when the next part moves the contents: the file grew past its size.
  bool nextPartMovesContents() const { return !isComplete() && m_filled >= m_contents.capacity(); }
  /// The bytes read so far. They move only when the file grew past its expected
  /// size; until takeContents.
  std::string_view contents() const { return std::string_view(m_contents).substr(0, m_filled); }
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

  /// The native name of the named temporary file beside the target while one
  /// exists; empty when there is none: the new file is unnamed until commit, or the
  /// file is rewritten in place (its staging file has no name either). A program
  /// that ends on a signal removes this name first.
  const std::string& temporaryName() const { return m_temporaryName; }
  /// The target's folder, open while the writer lives: temporaryName's last part is
  /// the temporary file's name in it (the whole name may be longer than a system
  /// call takes).
  int folderDescriptor() const { return m_folderDescriptor; }

private:
  void open(NewFileMode newFileMode);
  void start(NewFileMode newFileMode);
  void discard() noexcept;
  bool startNewFile(const struct stat* target, NewFileMode newFileMode);
  bool startNamedTemporaryFile();
  bool takeOverFrom(const struct stat& target);
  void dropNewFile() noexcept;
  void startInPlace();
  void commitByRename();
  void nameUnnamedFile();
  void renameTemporaryFile();
  void commitInPlace(const LockWait& wait);
  [[noreturn]] void fail(const char* what, int error) const;

  std::string m_displayName; // UTF-8, for messages
  std::string m_nativeName;  // as given
  std::string m_targetName;  // native, symbolic links followed
  std::string m_targetBaseName; // its last part, the name in its folder
  Overwrite m_overwrite = Overwrite::Allowed;
  int m_folderDescriptor = -1; // the target's folder
  std::string m_temporaryName; // native; empty when there is none
  std::optional<mode_t> m_modeAtCommit; // a named temporary file's mode, given at commit
  int m_descriptor = -1;       // the new (unnamed or temporary) file, or the staging file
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
