// Image set of the effects module.
#include "effects/ffx.h"

std::uint32_t* background = nullptr;
std::uint32_t* tiles[FFX_TILE_COUNT] = {nullptr, nullptr, nullptr};

int FFX_Init() { return 0; }
