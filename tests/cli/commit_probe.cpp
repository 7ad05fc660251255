// Loaded into scrivlet-crypt (LD_PRELOAD) by the tests of the step in which the
// output takes its place. It appends a line to the file named by SCRIVLET_PROBE_LOG
// for every fsync ("fsync file", "fsync folder"), rename ("rename") and hard link
// ("link") the tool makes, and when SCRIVLET_PROBE_SIGNAL holds a signal number it
// raises that signal once, at the first rename or link: an interrupt that arrives
// just as the output is put in place.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void note(const char* line) {
  const char* logName = std::getenv("SCRIVLET_PROBE_LOG");
  if (logName == nullptr) {
    return;
  }
  const int log = ::open(logName, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (log < 0) {
    return;
  }
  const std::size_t length = std::strlen(line);
  if (::write(log, line, length) == static_cast<ssize_t>(length)) {
    static_cast<void>(::write(log, "\n", 1));
  }
  ::close(log);
}

// The interrupt, once, as the output is about to take its place.
void interruptOnce() {
  static bool raised = false;
  const char* number = std::getenv("SCRIVLET_PROBE_SIGNAL");
  if (raised || number == nullptr) {
    return;
  }
  raised = true;
  ::raise(std::atoi(number));
}

template <typename Function>
Function* next(const char* name) {
  return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int fsync(int descriptor) {
  struct stat status {};
  note(::fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode) ? "fsync folder" : "fsync file");
  return next<int(int)>("fsync")(descriptor);
}

extern "C" int rename(const char* from, const char* to) noexcept {
  note("rename");
  interruptOnce();
  return next<int(const char*, const char*)>("rename")(from, to);
}

extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to) noexcept {
  note("rename");
  interruptOnce();
  return next<int(int, const char*, int, const char*)>("renameat")(fromFolder, from, toFolder, to);
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) noexcept {
  note("rename");
  interruptOnce();
  return next<int(int, const char*, int, const char*, unsigned)>("renameat2")(fromFolder, from, toFolder, to, flags);
}

extern "C" int link(const char* from, const char* to) noexcept {
  note("link");
  interruptOnce();
  return next<int(const char*, const char*)>("link")(from, to);
}

extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) noexcept {
  note("link");
  interruptOnce();
  return next<int(int, const char*, int, const char*, int)>("linkat")(fromFolder, from, toFolder, to, flags);
}
