// The image set between the runs of one test process.
#pragma once

#include <cstdint>

#include "effects/ffx.h"
#include "effects/ffx_render_paths.h"

namespace testimages {

// FFX_Init allocates the image set anew each time: the last one is freed first, so that
// the tests of one process leave nothing behind, and the composition told that the next
// background may lie where this one did.
inline void FreeImageSet() {
  delete[] background;
  background = nullptr;
  for (std::uint32_t*& tile : tiles) {
    delete[] tile;
    tile = nullptr;
  }
  FFX_ForgetBackground();
}

}  // namespace testimages
