// Image set and frame counter of the effects module.
#include "effects/ffx.h"

std::uint32_t* background = nullptr;
std::uint32_t* tiles[FFX_TILE_COUNT] = {nullptr, nullptr, nullptr};

int FFX_Init() { return 0; }
std::int32_t FFX_GetFrameCounter() { return 0; }
void FFX_SetFrameCounter(std::int32_t) {}
