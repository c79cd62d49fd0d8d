// A picture file opened on Windows, through its C runtime: opened as a stream, then refused
// unless it is a regular file.
#include <sys/stat.h>

#include <cerrno>

#include "image/pcx_open.h"

std::FILE* PCX_OpenPicture(const char* fileName, PcxStatus* why) {
  std::FILE* file = std::fopen(fileName, "rb");
  if (!file) {
    *why = PCX_CANNOT_OPEN;
    return nullptr;
  }
  struct _stat64 kind;
  const bool known = _fstat64(_fileno(file), &kind) == 0;
  const int reason = errno;
  if (!known || (kind.st_mode & _S_IFMT) != _S_IFREG) {
    std::fclose(file);
    errno = reason;
    *why = known ? PCX_NOT_REGULAR_FILE : PCX_CANNOT_OPEN;
    return nullptr;
  }
  return file;
}
