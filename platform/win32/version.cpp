// The version --version prints, written by the build; a file of its own, so that a new
// version builds this one file again.
#include "ffx_version.h"
#include "platform/win32/internal.h"

namespace plat::win32 {

const char* Version() { return FFX_VERSION; }

}  // namespace plat::win32
