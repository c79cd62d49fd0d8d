// A picture file opened on a system with POSIX calls.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "image/pcx_open.h"

namespace {

std::FILE* Refuse(int fd, PcxStatus reason, PcxStatus* why) {
  const int error = errno;
  close(fd);
  errno = error;
  *why = reason;
  return nullptr;
}

}  // namespace

std::FILE* PCX_OpenPicture(const char* fileName, PcxStatus* why) {
  // Without O_NONBLOCK the open itself would wait for a FIFO's writer.
  const int fd = open(fileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *why = PCX_CANNOT_OPEN;
    return nullptr;
  }
  struct stat kind;
  if (fstat(fd, &kind) != 0) return Refuse(fd, PCX_CANNOT_OPEN, why);
  if (!S_ISREG(kind.st_mode)) return Refuse(fd, PCX_NOT_REGULAR_FILE, why);
  // Reads of a regular file never wait; the stream gets the blocking mode of a plain open.
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::FILE* file = fdopen(fd, "rb");
  if (!file) return Refuse(fd, PCX_CANNOT_OPEN, why);
  return file;
}
