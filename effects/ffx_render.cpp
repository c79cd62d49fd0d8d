// Composition of one animation frame.
#include "effects/ffx.h"

void FFX_Render(std::uint32_t*) {}
