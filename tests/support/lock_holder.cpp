// A process that holds a lock the way another writer would: another program window
// changing an INI file of the folder, another scrivlet-crypt run rewriting a file in
// place.
//
//   lock_holder <file or folder> <milliseconds>
//
// Takes the exclusive lock (flock) of the file or folder, writes one byte to
// standard output once it holds it, keeps it for the given time and ends.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: lock_holder <file or folder> <milliseconds>\n", stderr);
    return 2;
  }
  const int descriptor = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  if (descriptor < 0 || ::flock(descriptor, LOCK_EX) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  if (::write(STDOUT_FILENO, "l", 1) != 1) {
    return 1;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(argv[2])));
  return 0;
}
