// Image set of the effects module: the background and the three track pictures, read once at
// start-up and kept unchanged until the process ends.
#include "effects/ffx.h"

#include <cstdio>
#include <new>

#include "image/pcx.h"

std::uint32_t* background = nullptr;
std::uint32_t* tiles[FFX_TILE_COUNT] = {nullptr, nullptr, nullptr};

namespace {

constexpr int kBackgroundPixels = FFX_BACKGROUND_WIDTH * FFX_BACKGROUND_HEIGHT;
constexpr int kTilePixels = FFX_TILE_WIDTH * FFX_TILE_HEIGHT;
constexpr std::size_t kErrorBytes = 160;

char initError[kErrorBytes] = "";  // why the last FFX_Init failed; empty if it did not

// Reads one picture into a buffer of exactly width x height pixels. Only a three-plane picture
// of that size fills every pixel, so anything else is refused.
bool LoadPicture(const char* fileName, std::uint32_t* pixels, int width, int height) {
  PcxInfo info{};
  PcxStatus status = PCX_OK;
  const std::size_t room = static_cast<std::size_t>(width) * height * sizeof(std::uint32_t);
  if (!PCX_Load(fileName, pixels, room, nullptr, &info, &status)) {
    if (status == PCX_NO_ROOM) {
      std::snprintf(initError, sizeof initError, "%s: %d x %d is larger than the %d x %d needed",
                    fileName, info.width, info.height, width, height);
    } else {
      std::snprintf(initError, sizeof initError, "%s: %s", fileName, PCX_StatusText(status));
    }
    return false;
  }
  if (info.planes != PCX_PLANES_RGB) {
    std::snprintf(initError, sizeof initError, "%s: an 8-bit picture; a three-plane one is needed",
                  fileName);
    return false;
  }
  if (info.width != width || info.height != height) {
    std::snprintf(initError, sizeof initError, "%s: %d x %d, but exactly %d x %d is needed",
                  fileName, info.width, info.height, width, height);
    return false;
  }
  return true;
}

}  // namespace

int FFX_Init() {
  initError[0] = '\0';
  background = new (std::nothrow) std::uint32_t[kBackgroundPixels];
  for (std::uint32_t*& tile : tiles) tile = new (std::nothrow) std::uint32_t[kTilePixels];
  if (!background || !tiles[0] || !tiles[1] || !tiles[2]) {
    std::snprintf(initError, sizeof initError, "out of memory for the pictures");
    return 0;
  }
  if (!LoadPicture(FFX_BACKGROUND_FILE, background, FFX_BACKGROUND_WIDTH, FFX_BACKGROUND_HEIGHT)) {
    return 0;
  }
  for (int k = 0; k < FFX_TILE_COUNT; ++k) {
    if (!LoadPicture(FFX_TILE_FILES[k], tiles[k], FFX_TILE_WIDTH, FFX_TILE_HEIGHT)) return 0;
  }
  return 1;
}

const char* FFX_GetInitError() { return initError; }
