// The INI reader and writer of the settings file and the bookmark store.
//
// Every operation reads the whole file, works on its lines and, for a write, puts the
// whole new text in place through AtomicFileWriter. The files are small and the program
// wants every change on disk at once, so nothing is cached; each operation is linear in
// the size of the file. A write holds its folder's lock from the read to the rename,
// so that a change made by another process meanwhile is read, kept and never undone.
//
// Lines. CR LF, LF and a lone CR each end a line; a UTF-8 byte-order mark at the start
// of the file is not part of its first line. Blanks (space, tab) around a line and
// around names and values are not part of them. A line whose first character is "["
// and that holds a "]" is a section header: the name runs to the first "]". A "["
// line without "]" is a broken header: it ends the section before it, and the lines
// up to the next header belong to no section, so no key of it is read, listed or
// written. A line whose first character is ";" is a comment. Any other line holding
// "=" is a key line: the key runs to the first "=", the value is the rest. Every
// other line (text of any bytes), and key lines before the first header, are kept as
// they are and otherwise ignored.
//
// Rewriting. Every line that a write does not change goes back byte for byte with the
// line end it had, the byte-order mark included; new and changed lines end in CR LF,
// and a last line without a line end gets one only when a line is added after it.
//
// Escaping. Names and values are stored with percent escapes: a byte is written as "%"
// and two upper-case hex digits when it is
//   - "%" itself, CR, LF or NUL (in names and values),
//   - a blank (space or tab) before the first or after the last other byte (in names
//     and values, since blanks at the edges are trimmed on reading),
//   - "=", "[" or "]" anywhere in a name, or ";" as the first byte of a name.
// Everything else is stored as it is, so ordinary names and values ("/home/a/notes.txt",
// "end", "Arial", "12") appear in the file unchanged, and "/home/a/[2024] notes.txt"
// becomes "[/home/a/%5B2024%5D notes.txt]". Reading turns "%" and two hex digits (of
// either case) back into the byte; a "%" not followed by two hex digits, as a
// hand-edited file may hold, stays a plain "%". Names are compared after unescaping.
//
// Duplicates in a hand-edited file. Of two sections with the same name, and of two keys
// of a section with the same name, the first one counts for every read and write, and
// listings name it once. Erasing a section erases every section of that name, so that
// after the erase the name is gone from the file and from its listing.

#include "platform/ini_file.h"

#include "platform/code_page.h"
#include "platform/error.h"
#include "platform/file_io.h"
#include "platform/file_lock.h"
#include "platform/file_names.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <unordered_set>

namespace scrivlet {
namespace {

// A listing holds names as far as they fit into this many bytes, each with one
// terminating byte, as the old facility filled its caller's buffer.
constexpr std::size_t kListingBytes = 16384;
// A string value read longer than this is cut to it.
constexpr std::size_t kMaxValueLength = 2047;

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// An INI file larger than this is not read: far beyond any store the program makes
// (100,000 documents with bookmarks take some 5 MB), and small enough to hold in
// memory for the rewrite.
constexpr std::uint64_t kMaxIniFileBytes = std::uint64_t{64} * 1024 * 1024;

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && isBlank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

enum class Field { Name, Value };

// The part of a text between its edge blanks, which survive only escaped.
struct Core {
  std::size_t first = 0; // first byte that is not a blank
  std::size_t last = 0;  // one past the last byte that is not a blank
};

Core coreOf(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return {text.size(), text.size()};
  }
  return {first, text.find_last_not_of(" \t") + 1};
}

bool needsEscape(std::string_view text, std::size_t index, Core core, Field field) {
  const char c = text[index];
  if (c == '%' || c == '\r' || c == '\n' || c == '\0') {
    return true;
  }
  if (isBlank(c) && (index < core.first || index >= core.last)) {
    return true;
  }
  if (field == Field::Value) {
    return false;
  }
  return c == '=' || c == '[' || c == ']' || (index == 0 && c == ';');
}

std::string escape(std::string_view text, Field field) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const Core core = coreOf(text);
  std::string stored;
  stored.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!needsEscape(text, i, core, field)) {
      stored += text[i];
      continue;
    }
    const auto byte = static_cast<unsigned char>(text[i]);
    stored += '%';
    stored += kHex[byte >> 4];
    stored += kHex[byte & 0x0F];
  }
  return stored;
}

std::string unescape(std::string_view stored) {
  std::string text;
  text.reserve(stored.size());
  for (std::size_t i = 0; i < stored.size(); ++i) {
    if (stored[i] == '%' && i + 2 < stored.size()) {
      const int high = hexDigitValue(stored[i + 1]);
      const int low = hexDigitValue(stored[i + 2]);
      if (high >= 0 && low >= 0) {
        text += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    text += stored[i];
  }
  return text;
}

enum class LineKind { Other, Section, BrokenHeader, Key };

struct Line {
  std::string_view text;    // without its line end
  std::string_view end;     // its line end as read: CR LF, LF, CR, or none at the end
  LineKind kind = LineKind::Other;
  std::string_view name;    // section or key name as stored, blanks trimmed
  std::string_view value;   // key lines: the value as stored, blanks trimmed
  std::size_t valueStart = 0; // key lines: offset in text just after the "="
};

Line classifyLine(std::string_view text) {
  Line line;
  line.text = text;
  const std::string_view trimmed = trimBlanks(text);
  if (trimmed.empty() || trimmed.front() == ';') {
    return line;
  }
  if (trimmed.front() == '[') {
    const std::string_view inner = trimmed.substr(1);
    const auto close = inner.find(']');
    if (close == std::string_view::npos) {
      line.kind = LineKind::BrokenHeader;
      return line;
    }
    line.kind = LineKind::Section;
    line.name = trimBlanks(inner.substr(0, close));
    return line;
  }
  const auto equals = text.find('=');
  if (equals == std::string_view::npos) {
    return line;
  }
  line.kind = LineKind::Key;
  line.name = trimBlanks(text.substr(0, equals));
  line.valueStart = equals + 1;
  line.value = trimBlanks(text.substr(line.valueStart));
  return line;
}

// The text of a file without a leading byte-order mark.
std::string_view withoutByteOrderMark(std::string_view contents) {
  if (contents.starts_with(kByteOrderMark)) {
    contents.remove_prefix(kByteOrderMark.size());
  }
  return contents;
}

std::vector<Line> splitLines(std::string_view contents) {
  contents = withoutByteOrderMark(contents);
  std::vector<Line> lines;
  lines.reserve(static_cast<std::size_t>(std::count(contents.begin(), contents.end(), '\n')) + 1);
  while (!contents.empty()) {
    const auto stop = contents.find_first_of("\r\n");
    if (stop == std::string_view::npos) {
      lines.push_back(classifyLine(contents));
      break;
    }
    const std::size_t endLength = contents.substr(stop, 2) == kLineEnd ? 2 : 1;
    Line line = classifyLine(contents.substr(0, stop));
    line.end = contents.substr(stop, endLength);
    lines.push_back(line);
    contents.remove_prefix(stop + endLength);
  }
  return lines;
}

// The new text of a file, line by line: lines kept as they were go back with their
// own line ends, new lines end in CR LF.
class Rewrite {
public:
  /// Starts with the byte-order mark of the old contents, if it had one.
  Rewrite(std::string_view oldContents, std::size_t expectedSize) {
    m_text.reserve(expectedSize + kLineEnd.size());
    if (oldContents.starts_with(kByteOrderMark)) {
      m_text += kByteOrderMark;
    }
  }

  void keep(const Line& line) {
    startLine();
    m_text += line.text;
    m_lastLineOpen = line.end.empty();
    m_text += line.end;
  }

  void keep(const std::vector<Line>& lines, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      keep(lines[i]);
    }
  }

  /// Adds a line of new text, or a kept line's start with new text after it.
  void add(std::string_view text) {
    startLine();
    m_text += text;
    m_text += kLineEnd;
  }

  const std::string& text() const { return m_text; }

private:
  // A last line that had no line end gets one when something follows it.
  void startLine() {
    if (m_lastLineOpen) {
      m_text += kLineEnd;
      m_lastLineOpen = false;
    }
  }

  std::string m_text;
  bool m_lastLineOpen = false;
};

// The lines of a section: its header and the lines up to the next header.
struct SectionRange {
  std::size_t header = 0;
  std::size_t end = 0;
};

bool isHeader(const Line& line) {
  return line.kind == LineKind::Section || line.kind == LineKind::BrokenHeader;
}

std::size_t nextHeader(const std::vector<Line>& lines, std::size_t from) {
  while (from < lines.size() && !isHeader(lines[from])) {
    ++from;
  }
  return from;
}

// Compares a stored name with a wanted one; most stored names hold no escape and are
// compared as they are, without a copy.
bool storedNameMatches(std::string_view stored, std::string_view wanted, SectionNames rule) {
  std::string unescaped;
  if (stored.find('%') != std::string_view::npos) {
    unescaped = unescape(stored);
    stored = unescaped;
  }
  switch (rule) {
  case SectionNames::CaseBlind:
    return equalsIgnoringCase(stored, wanted);
  case SectionNames::AsFileNames:
    return stored == wanted;
  }
  return false;
}

std::vector<SectionRange> findSections(const std::vector<Line>& lines, std::string_view name, SectionNames rule,
                                       std::size_t limit) {
  std::vector<SectionRange> found;
  for (std::size_t i = nextHeader(lines, 0); i < lines.size() && found.size() < limit;) {
    const std::size_t end = nextHeader(lines, i + 1);
    if (lines[i].kind == LineKind::Section && storedNameMatches(lines[i].name, name, rule)) {
      found.push_back({i, end});
    }
    i = end;
  }
  return found;
}

std::optional<SectionRange> findSection(const std::vector<Line>& lines, std::string_view name, SectionNames rule) {
  const auto found = findSections(lines, name, rule, 1);
  if (found.empty()) {
    return std::nullopt;
  }
  return found.front();
}

std::optional<std::size_t> findKey(const std::vector<Line>& lines, SectionRange section, std::string_view key) {
  for (std::size_t i = section.header + 1; i < section.end; ++i) {
    // Key names always compare case-blind.
    if (lines[i].kind == LineKind::Key && storedNameMatches(lines[i].name, key, SectionNames::CaseBlind)) {
      return i;
    }
  }
  return std::nullopt;
}

// Where a new key of the section goes: after its last key line, so that blank lines
// and comments that close the section stay at its end.
std::size_t insertionPoint(const std::vector<Line>& lines, SectionRange section) {
  std::size_t after = section.header;
  for (std::size_t i = section.header + 1; i < section.end; ++i) {
    if (lines[i].kind == LineKind::Key) {
      after = i;
    }
  }
  return after + 1;
}

std::string foldCase(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) {
    c = static_cast<char>(toLowerCp1251(static_cast<unsigned char>(c)));
  }
  return folded;
}

// Collects names in order, each once, as far as they fit into kListingBytes.
class Listing {
public:
  explicit Listing(SectionNames rule) : m_rule(rule) {}

  /// False once the listing is full.
  bool add(std::string name) {
    if (m_usedBytes + name.size() + 1 > kListingBytes) {
      return false;
    }
    std::string identity = m_rule == SectionNames::CaseBlind ? foldCase(name) : name;
    if (!m_seen.insert(std::move(identity)).second) {
      return true;
    }
    m_usedBytes += name.size() + 1;
    m_names.push_back(std::move(name));
    return true;
  }

  std::vector<std::string> take() { return std::move(m_names); }

private:
  SectionNames m_rule;
  std::size_t m_usedBytes = 0;
  std::unordered_set<std::string> m_seen;
  std::vector<std::string> m_names;
};

std::optional<int> parseHexadecimal(std::string_view digits) {
  if (digits.empty()) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (const char c : digits) {
    const int digit = hexDigitValue(c);
    if (digit < 0) {
      return std::nullopt;
    }
    value = value * 16 + static_cast<std::uint64_t>(digit);
    if (value > 0xFFFFFFFFu) {
      return std::nullopt;
    }
  }
  // Eight hex digits are a 32-bit pattern: "$FFFFFFFF" is -1.
  return static_cast<int>(static_cast<std::uint32_t>(value));
}

std::optional<int> parseDecimal(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) {
    text.remove_prefix(1);
  }
  if (text.empty()) {
    return std::nullopt;
  }
  const std::int64_t limit = negative ? -static_cast<std::int64_t>(INT_MIN) : INT_MAX;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = value * 10 + (c - '0');
    if (value > limit) {
      return std::nullopt;
    }
  }
  return static_cast<int>(negative ? -value : value);
}

std::optional<int> parseInteger(std::string_view text) {
  text = trimBlanks(text);
  if (text.starts_with('$')) {
    return parseHexadecimal(text.substr(1));
  }
  if (text.starts_with("0x") || text.starts_with("0X")) {
    return parseHexadecimal(text.substr(2));
  }
  return parseDecimal(text);
}

// A file that is missing or cannot be read reads as empty.
std::string contentsForReading(const std::string& path) {
  try {
    return readWholeFile(path, kMaxIniFileBytes);
  } catch (const ScrivletError&) {
    return {};
  }
}

ScrivletError unableToWrite(const std::string& path) {
  return ScrivletError("Unable to write to " + utf8FromCp1251(path));
}

// Another process kept the folder's lock, or the file's, past the patience.
ScrivletError keptBusy(const std::string& path) {
  return ScrivletError("Unable to write to " + utf8FromCp1251(path) + ". " + lockTimeoutReason());
}

// A missing file is an empty one; an existing file that cannot be read must not be
// replaced by what little we know of it.
std::string contentsForWriting(const std::string& path) {
  try {
    return readWholeFile(path, kMaxIniFileBytes);
  } catch (const ScrivletError&) {
    if (fileExists(path)) {
      throw unableToWrite(path);
    }
    return {};
  }
}

void replaceContents(const std::string& path, std::string_view contents, const LockWait& wait) {
  try {
    writeWholeFile(path, contents, AtomicFileWriter::NewFileMode::Shared, wait);
  } catch (const LockTimeout&) {
    throw keptBusy(path);
  } catch (const ScrivletError&) {
    throw unableToWrite(path);
  }
}

// The folder that holds the file at a program path, as a native name.
std::string nativeFolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return nativeFileName(slash == 0 ? std::string_view("/") : std::string_view(path).substr(0, slash));
}

// Holds the lock of the file's folder for one read-modify-write. Every window of the
// program in that folder takes the same lock, whichever of its INI files it changes.
class WriteTurn {
public:
  WriteTurn(const std::string& path, const LockWait& wait) : m_lock(lockFolder(path, wait)) {}

private:
  static FolderLock lockFolder(const std::string& path, const LockWait& wait) {
    try {
      return FolderLock(nativeFolderOf(path), wait);
    } catch (const LockTimeout&) {
      throw keptBusy(path);
    }
  }

  FolderLock m_lock;
};

std::optional<std::string_view> findValue(const std::vector<Line>& lines, std::string_view section,
                                          std::string_view key, SectionNames rule) {
  const auto range = findSection(lines, section, rule);
  if (!range) {
    return std::nullopt;
  }
  const auto index = findKey(lines, *range, key);
  if (!index) {
    return std::nullopt;
  }
  return lines[*index].value;
}

} // namespace

IniFile::IniFile(std::string path, SectionNames sectionNames, LockWait lockWait)
    : m_path(std::move(path)), m_sectionNames(sectionNames), m_lockWait(std::move(lockWait)) {}

int IniFile::readInteger(std::string_view section, std::string_view key, int defaultValue) const {
  const std::string contents = contentsForReading(m_path);
  const auto value = findValue(splitLines(contents), section, key, m_sectionNames);
  if (!value) {
    return defaultValue;
  }
  return parseInteger(unescape(*value)).value_or(defaultValue);
}

std::string IniFile::readString(std::string_view section, std::string_view key, std::string_view defaultValue) const {
  const std::string contents = contentsForReading(m_path);
  const auto value = findValue(splitLines(contents), section, key, m_sectionNames);
  if (!value) {
    return std::string(defaultValue);
  }
  std::string text = unescape(*value);
  if (text.size() > kMaxValueLength) {
    text.resize(kMaxValueLength);
  }
  return text;
}

void IniFile::writeInteger(std::string_view section, std::string_view key, int value) {
  writeString(section, key, std::to_string(value));
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
  const WriteTurn turn(m_path, m_lockWait);
  const std::string contents = contentsForWriting(m_path);
  const std::vector<Line> lines = splitLines(contents);
  const std::string storedValue = escape(value, Field::Value);
  Rewrite out(contents, contents.size() + section.size() * 3 + key.size() * 3 + storedValue.size() + 8);

  const auto range = findSection(lines, section, m_sectionNames);
  if (!range) {
    out.keep(lines, 0, lines.size());
    out.add('[' + escape(section, Field::Name) + ']');
    out.add(escape(key, Field::Name) + '=' + storedValue);
    replaceContents(m_path, out.text(), m_lockWait);
    return;
  }
  if (const auto index = findKey(lines, *range, key)) {
    Line line = lines[*index];
    out.keep(lines, 0, *index);
    // The key's line keeps everything up to its "=" and its own line end.
    const std::string changed = std::string(line.text.substr(0, line.valueStart)) + storedValue;
    line.text = changed;
    out.keep(line);
    out.keep(lines, *index + 1, lines.size());
    replaceContents(m_path, out.text(), m_lockWait);
    return;
  }
  const std::size_t insertAt = insertionPoint(lines, *range);
  out.keep(lines, 0, insertAt);
  out.add(escape(key, Field::Name) + '=' + storedValue);
  out.keep(lines, insertAt, lines.size());
  replaceContents(m_path, out.text(), m_lockWait);
}

bool IniFile::sectionExists(std::string_view section) const {
  const std::string contents = contentsForReading(m_path);
  const std::vector<Line> lines = splitLines(contents);
  const auto range = findSection(lines, section, m_sectionNames);
  if (!range) {
    return false;
  }
  for (std::size_t i = range->header + 1; i < range->end; ++i) {
    if (lines[i].kind == LineKind::Key) {
      return true;
    }
  }
  return false;
}

bool IniFile::valueExists(std::string_view section, std::string_view key) const {
  const std::string contents = contentsForReading(m_path);
  return findValue(splitLines(contents), section, key, m_sectionNames).has_value();
}

std::vector<std::string> IniFile::keyNames(std::string_view section) const {
  const std::string contents = contentsForReading(m_path);
  const std::vector<Line> lines = splitLines(contents);
  const auto range = findSection(lines, section, m_sectionNames);
  if (!range) {
    return {};
  }
  Listing listing(SectionNames::CaseBlind);
  for (std::size_t i = range->header + 1; i < range->end; ++i) {
    if (lines[i].kind == LineKind::Key && !listing.add(unescape(lines[i].name))) {
      break;
    }
  }
  return listing.take();
}

std::vector<std::string> IniFile::sectionNames() const {
  const std::string contents = contentsForReading(m_path);
  Listing listing(m_sectionNames);
  for (const Line& line : splitLines(contents)) {
    if (line.kind == LineKind::Section && !listing.add(unescape(line.name))) {
      break;
    }
  }
  return listing.take();
}

bool IniFile::deleteKey(std::string_view section, std::string_view key) {
  // Waiting too long for another writer is reported: the user would otherwise see
  // the key gone from a list while the file still holds it.
  const WriteTurn turn(m_path, m_lockWait);
  try {
    const std::string contents = contentsForWriting(m_path);
    const std::vector<Line> lines = splitLines(contents);
    const auto range = findSection(lines, section, m_sectionNames);
    const auto index = range ? findKey(lines, *range, key) : std::nullopt;
    if (!index) {
      return true;
    }
    Rewrite out(contents, contents.size());
    out.keep(lines, 0, *index);
    out.keep(lines, *index + 1, lines.size());
    replaceContents(m_path, out.text(), m_lockWait);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void IniFile::eraseSection(std::string_view section) {
  eraseSections(std::span(&section, 1));
}

void IniFile::eraseSections(std::span<const std::string_view> sections) {
  if (sections.empty()) {
    return;
  }
  std::unordered_set<std::string> erased;
  for (const std::string_view name : sections) {
    erased.insert(m_sectionNames == SectionNames::CaseBlind ? foldCase(name) : std::string(name));
  }
  const auto isErased = [&](const Line& header) {
    if (header.kind != LineKind::Section) {
      return false;
    }
    const std::string name = unescape(header.name);
    return erased.contains(m_sectionNames == SectionNames::CaseBlind ? foldCase(name) : name);
  };

  const WriteTurn turn(m_path, m_lockWait);
  const std::string contents = contentsForWriting(m_path);
  const std::vector<Line> lines = splitLines(contents);
  Rewrite out(contents, contents.size());
  bool changed = false;
  out.keep(lines, 0, nextHeader(lines, 0));
  for (std::size_t i = nextHeader(lines, 0); i < lines.size();) {
    const std::size_t end = nextHeader(lines, i + 1);
    if (isErased(lines[i])) {
      changed = true;
    } else {
      out.keep(lines, i, end);
    }
    i = end;
  }
  if (changed) {
    replaceContents(m_path, out.text(), m_lockWait);
  }
}

void IniFile::eraseSectionsWhere(const std::function<bool(const std::string&)>& picked) {
  const std::vector<std::string> sections = sectionNames();
  std::vector<std::string_view> chosen;
  for (const std::string& section : sections) {
    if (picked(section)) {
      chosen.push_back(section);
    }
  }
  eraseSections(chosen);
}

} // namespace scrivlet
