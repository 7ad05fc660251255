#pragma once

// The INI files of the program (the settings file and the bookmark store), read and
// written in 1251 bytes. Every operation opens the file, does its work and closes it:
// nothing stays in memory between operations, and every write goes through the
// program's one file writer (platform/file_io.h), so it is on disk as soon as the
// call returns.
//
// Rules:
// - A line "[name]" opens a section; lines "key=value" follow. CR LF is written;
//   CR LF, LF and a lone CR all end a line when read, and a leading UTF-8 byte-order
//   mark is skipped. Lines that are none of these (comments, blanks, a header
//   without "]", text of any bytes) are kept byte for byte and otherwise ignored.
// - Key names compare without regard to letter case, Cyrillic included. Section
//   names compare as the SectionNames rule of the file says.
// - Integers are written in decimal; read as decimal, or hexadecimal after "$", "0x"
//   or "0X". A missing value, an empty one, any other text, or a number beyond 32
//   bits gives the caller's default.
// - A section counts as present only while it holds at least one key.
// - A new key is appended at the end of its section, a new section at the end of the
//   file; writing an existing key replaces its value in place.
// - Listings (keys of a section, section names) hold the names in file order as far
//   as they fit into 16384 bytes, each name counted with one terminating byte.
// - Names and values are stored so that they read back exactly: CR, LF and NUL can
//   never add or break a line, and names holding "=", "[", "]", a leading ";" or
//   leading or trailing blanks are escaped reversibly.
// - A write that cannot be carried out throws ScrivletError
//   "Unable to write to <path>" and leaves the old file as it was.
// - Every change (a key written or deleted, sections erased) is one read-modify-write
//   under the exclusive lock of the file's folder (platform/file_lock.h): it reads
//   the file as it is now, changes only what it was asked to and puts the file in
//   place before another writer may read it. So two program windows in one folder,
//   two processes, never undo each other's keys. A writer that finds the lock held
//   waits as its LockWait says; after 5 seconds it gives up with "Unable to write to
//   <path>. <reason>" and the file stays as the other writer leaves it. Reads take
//   no lock: a file replaced by a rename is always whole. (A file rewritten in place,
//   which has a second hard link or lies in a read-only folder, may be read while
//   its copy is under way; the next write reads it again under the lock.)

#include "platform/file_lock.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace scrivlet {

/// How section names compare.
enum class SectionNames {
  CaseBlind,   ///< as key names: the settings file
  AsFileNames, ///< byte for byte, as the file system compares paths: the bookmark store
};

class IniFile {
public:
  /// path is a 1251 program path. lockWait is how a write spends the time while
  /// another process changes a file of the same folder (by default it sleeps).
  IniFile(std::string path, SectionNames sectionNames, LockWait lockWait = {});

  const std::string& path() const { return m_path; }

  int readInteger(std::string_view section, std::string_view key, int defaultValue) const;
  std::string readString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
  void writeInteger(std::string_view section, std::string_view key, int value);
  void writeString(std::string_view section, std::string_view key, std::string_view value);

  bool sectionExists(std::string_view section) const;
  bool valueExists(std::string_view section, std::string_view key) const;

  /// The key names of a section, in file order (cut at 16384 bytes).
  std::vector<std::string> keyNames(std::string_view section) const;
  /// The names of all sections, in file order (cut at 16384 bytes).
  std::vector<std::string> sectionNames() const;

  /// Deletes a key; a failure to write is not reported (returns false), but giving
  /// up on another writer's lock is (ScrivletError), as for every other change.
  bool deleteKey(std::string_view section, std::string_view key);
  /// Erases a section with all its keys.
  void eraseSection(std::string_view section);
  /// Erases several sections with all their keys in one rewrite of the file.
  void eraseSections(std::span<const std::string_view> sections);
  /// Erases, in one rewrite of the file, every listed section (see sectionNames)
  /// whose name picked is true for.
  void eraseSectionsWhere(const std::function<bool(const std::string&)>& picked);

private:
  std::string m_path;
  SectionNames m_sectionNames;
  LockWait m_lockWait;
};

} // namespace scrivlet
