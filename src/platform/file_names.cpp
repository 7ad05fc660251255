/*
 * Paths stay in Windows-1251 inside the program and become UTF-8 just before each stat call, while
 * the extension and file name helpers only slice the text and return views into the caller's
 * buffer.
 */
#include "platform/file_names.h"

#include "platform/code_page.h"
#include "platform/error.h"

#include <sys/stat.h>

namespace scrivlet {

std::string nativeFileName(std::string_view path) {
  return utf8FromCp1251(path);
}

std::optional<std::string> programPathFromNative(std::string_view nativeName) {
  return cp1251FromUtf8Exact(nativeName);
}

std::string programPathOrThrow(std::string_view nativeName) {
  if (auto path = programPathFromNative(nativeName)) {
    return *std::move(path);
  }
  throw ScrivletError("Имя файла \"" + std::string(nativeName) + "\" содержит знаки, которых нет в кодировке Windows-1251; переименуйте файл.");
}

std::string_view extensionOf(std::string_view path) {
  const auto dot = path.rfind('.');
  if (dot == std::string_view::npos) {
    return {};
  }
  // A dot in a folder name does not count: in "/a.b/notes" the last dot is at 2 and a "/" follows
  // at 4, so the result is empty.
  if (path.find('/', dot) != std::string_view::npos) {
    return {};
  }
  return path.substr(dot);
}

std::string_view fileNameOf(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool fileExists(std::string_view path) {
  struct stat status {};
  // stat follows symbolic links, so a link to a folder is no file here; any stat failure also
  // gives false.
  return !path.empty() && ::stat(nativeFileName(path).c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

bool folderExists(std::string_view path) {
  struct stat status {};
  return !path.empty() && ::stat(nativeFileName(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace scrivlet
