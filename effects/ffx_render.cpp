// Composition of one animation frame, and the frame counter that drives it.
#include "effects/ffx.h"

namespace {
std::int32_t frameCounter = 0;  // frames composed so far
}  // namespace

void FFX_Render(std::uint32_t*) { ++frameCounter; }
std::int32_t FFX_GetFrameCounter() { return frameCounter; }
void FFX_SetFrameCounter(std::int32_t value) { frameCounter = value; }
