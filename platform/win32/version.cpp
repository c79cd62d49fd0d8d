// The version --version prints, given by the build; a file of its own, so that a new
// version builds this one file again.
#include "platform/win32/internal.h"

#ifndef FFX_VERSION
#define FFX_VERSION "unknown"
#endif

namespace plat::win32 {

const char* Version() { return FFX_VERSION; }

}  // namespace plat::win32
