#pragma once

// An encrypted document opened for reading piece by piece: its size, its header
// and then its body in blocks, so that nothing but the deciphered text grows with
// the file.

#include <cstddef>
#include <cstdint>
#include <string>

namespace scrivlet {

class DocumentReader {
public:
  /// Opens the file at a program path. Throws ScrivletError
  /// `Cannot open file "<path>". <reason>` when it cannot be opened for reading.
  explicit DocumentReader(std::string path);
  ~DocumentReader();
  DocumentReader(const DocumentReader&) = delete;
  DocumentReader& operator=(const DocumentReader&) = delete;

  /// The size of the file when it was opened.
  std::uint64_t size() const { return m_size; }

  /// Reads up to count bytes; fewer only at the end of the file. Throws
  /// ScrivletError when the file cannot be read.
  std::size_t readSome(unsigned char* bytes, std::size_t count);

  /// Reads exactly count bytes. Throws ScrivletError when the file cannot be read
  /// or ends before (it was cut short by another program meanwhile).
  void readExactly(unsigned char* bytes, std::size_t count);

private:
  [[noreturn]] void fail(int error) const;

  std::string m_path;
  int m_descriptor = -1;
  std::uint64_t m_size = 0;
};

} // namespace scrivlet
