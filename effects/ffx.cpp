// Image set of the effects module: the background and the three track pictures, read once at
// start-up and kept unchanged until the process ends.
#include "effects/ffx.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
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
// of that size fills every pixel, so anything else is refused, and initError says why in
// words a person can act on.
bool LoadPicture(const char* fileName, std::uint32_t* pixels, int width, int height) {
  PcxInfo info{};
  PcxStatus status = PCX_OK;
  const std::size_t room = static_cast<std::size_t>(width) * height * sizeof(std::uint32_t);
  const int loaded = PCX_Load(fileName, pixels, room, nullptr, &info, &status);
  const int openError = errno;
  // A picture too large for the room is refused before decoding, but its header was read.
  const bool headerRead = loaded || status == PCX_NO_ROOM;
  if (loaded && info.planes == PCX_PLANES_RGB && info.width == width && info.height == height) {
    return true;
  }
  if (status == PCX_CANNOT_OPEN) {
    std::snprintf(initError, sizeof initError, "%s: cannot open: %s", fileName,
                  std::strerror(openError));
  } else if (headerRead && info.planes != PCX_PLANES_RGB) {
    std::snprintf(initError, sizeof initError, "%s: an 8-bit picture; a three-plane one is needed",
                  fileName);
  } else if (headerRead) {
    std::snprintf(initError, sizeof initError, "%s: %d x %d, but exactly %d x %d is needed",
                  fileName, info.width, info.height, width, height);
  } else {
    std::snprintf(initError, sizeof initError, "%s: %s", fileName, PCX_StatusText(status));
  }
  return false;
}

// Allocates room for one picture of the set; on failure initError says how much was asked.
std::uint32_t* AllocatePicture(const char* fileName, int pixels) {
  std::uint32_t* buffer = new (std::nothrow) std::uint32_t[static_cast<std::size_t>(pixels)];
  if (!buffer) {
    std::snprintf(initError, sizeof initError,
                  "out of memory: the image set needs %ld bytes for %s",
                  static_cast<long>(pixels) * static_cast<long>(sizeof(std::uint32_t)), fileName);
  }
  return buffer;
}

}  // namespace

int FFX_Init() {
  initError[0] = '\0';
  background = AllocatePicture(FFX_BACKGROUND_FILE, kBackgroundPixels);
  if (!background) return 0;
  for (int k = 0; k < FFX_TILE_COUNT; ++k) {
    tiles[k] = AllocatePicture(FFX_TILE_FILES[k], kTilePixels);
    if (!tiles[k]) return 0;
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
