#pragma once

#include <QTemporaryDir>

#include <string>

namespace scrivlet::testing {

/// A fresh temporary folder made the working directory for the life of the object;
/// the former working directory comes back afterwards. No test touches a real
/// user's files.
class TempWorkDir {
public:
  TempWorkDir();
  ~TempWorkDir();
  TempWorkDir(const TempWorkDir&) = delete;
  TempWorkDir& operator=(const TempWorkDir&) = delete;

  /// The folder as a program (1251) path, without a trailing "/".
  std::string path() const;
  /// A file in the folder, as a program path.
  std::string file(const std::string& name) const;

private:
  QTemporaryDir m_folder;
  QString m_formerWorkingDir;
};

/// Writes bytes to a file (program path), replacing it.
void writeBytes(const std::string& path, const std::string& bytes);
/// Reads a whole file (program path); empty when it cannot be read.
std::string readBytes(const std::string& path);

} // namespace scrivlet::testing
