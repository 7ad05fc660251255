/*
 * Moves the process into a temporary folder and back, and gives tests whole-file reads and writes
 * by program path. The working directory is shared by the whole process, so nested objects must
 * end in reverse order.
 */
#include "support/temp_work_dir.h"

#include "platform/qt_text.h"

#include <QDir>
#include <QFile>

namespace scrivlet::testing {

TempWorkDir::TempWorkDir() : m_formerWorkingDir(QDir::currentPath()) {
  QDir::setCurrent(m_folder.path());
}

TempWorkDir::~TempWorkDir() {
  // Runs before the members are destroyed, so the folder is no longer the working directory when
  // QTemporaryDir removes it.
  QDir::setCurrent(m_formerWorkingDir);
}

std::string TempWorkDir::path() const {
  return pathFromQStringOrThrow(QDir(m_folder.path()).canonicalPath());
}

std::string TempWorkDir::file(const std::string& name) const {
  return path() + "/" + name;
}

void writeBytes(const std::string& path, const std::string& bytes) {
  QFile file(qStringFromPath(path));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    throw std::runtime_error("cannot write test file " + path);
  }
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

std::string readBytes(const std::string& path) {
  QFile file(qStringFromPath(path));
  if (!file.open(QIODevice::ReadOnly)) {
    // A missing file and an empty one look alike to the caller.
    return {};
  }
  const QByteArray contents = file.readAll();
  return std::string(contents.constData(), static_cast<std::size_t>(contents.size()));
}

} // namespace scrivlet::testing
