// pcxtool: looks into PCX pictures and converts them to and from PNG.
//
//   pcxtool info FILE...          one line a file: kind, encoding, size, use in the demo
//   pcxtool to-png IN.pcx OUT.png
//   pcxtool from-png IN.png OUT.pcx   (writes a three-plane run-length picture)
//
// Every failure prints one line on standard error and makes the exit status non-zero.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "effects/ffx.h"
#include "image/pcx.h"
#include "png/pngio.h"

namespace {

// Largest picture the tool decodes whole, in bytes of decoded pixels.
constexpr std::uint64_t kMaxDecodeBytes = std::uint64_t{1} << 30;

// A picture decoded whole: pixels as 0x00RRGGBB (8-bit pictures through their palette).
struct Decoded {
  PcxInfo info{};
  bool greyPalette = false;  // an 8-bit picture without a palette tail, shown as greys
  std::vector<std::uint32_t> pixels;
};

void Fail(const std::string& what, const std::string& why) {
  std::fprintf(stderr, "pcxtool: %s: %s\n", what.c_str(), why.c_str());
}

// Whether the file is long enough for its image data: a run packet of two bytes gives at
// most PCX_MAX_RUN bytes, so a hostile header over a tiny body is refused before memory for
// the picture is taken.
bool CanHoldImageData(const char* path, const PcxInfo& info) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return true;  // the load reports it
  const bool sized = std::fseek(file, 0, SEEK_END) == 0;
  const long size = sized ? std::ftell(file) : -1;
  std::fclose(file);
  if (size < PCX_HEADER_BYTES) return true;
  const std::uint64_t body = static_cast<std::uint64_t>(size) - PCX_HEADER_BYTES;
  const std::uint64_t stream = static_cast<std::uint64_t>(info.lineBytes) *
                               static_cast<std::uint64_t>(info.planes) *
                               static_cast<std::uint64_t>(info.height);
  const std::uint64_t most = info.encoding ? body / 2 * PCX_MAX_RUN + body % 2 : body;
  return most >= stream;
}

bool Decode(const char* path, Decoded* out, std::string* why) {
  PcxStatus status = PCX_OK;
  if (!PCX_ReadInfo(path, &out->info, &status)) {
    *why = PCX_StatusText(status);
    return false;
  }
  const std::uint64_t room = PCX_RoomNeeded(out->info);
  if (!CanHoldImageData(path, out->info)) {
    *why = PCX_StatusText(PCX_DATA_CUT_SHORT);
    return false;
  }
  if (room > kMaxDecodeBytes) {
    *why = "picture too large for pcxtool (" + std::to_string(out->info.width) + " x " +
           std::to_string(out->info.height) + ")";
    return false;
  }
  const std::size_t count =
      static_cast<std::size_t>(out->info.width) * static_cast<std::size_t>(out->info.height);
  if (out->info.planes == PCX_PLANES_RGB) {
    out->pixels.resize(count);
    if (!PCX_Load(path, out->pixels.data(), room, nullptr, &out->info, &status)) {
      *why = PCX_StatusText(status);
      return false;
    }
    return true;
  }
  std::vector<unsigned char> indices(count);
  unsigned char palette[PCX_PALETTE_BYTES];
  int loaded = PCX_Load(path, indices.data(), room, palette, &out->info, &status);
  if (!loaded && (status == PCX_NO_PALETTE_MARKER || status == PCX_PALETTE_CUT_SHORT)) {
    out->greyPalette = true;
    for (int i = 0; i < PCX_PALETTE_BYTES; ++i) palette[i] = static_cast<unsigned char>(i / 3);
    loaded = PCX_Load(path, indices.data(), room, nullptr, &out->info, &status);
  }
  if (!loaded) {
    *why = PCX_StatusText(status);
    return false;
  }
  out->pixels.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char* entry = palette + indices[i] * 3;
    out->pixels[i] = static_cast<std::uint32_t>(entry[0]) << 16 |
                     static_cast<std::uint32_t>(entry[1]) << 8 | entry[2];
  }
  return true;
}

std::string Usability(const PcxInfo& info) {
  if (info.planes == PCX_PLANES_RGB) {
    if (info.width == FFX_BACKGROUND_WIDTH && info.height == FFX_BACKGROUND_HEIGHT) {
      return "usable as background";
    }
    if (info.width == FFX_TILE_WIDTH && info.height == FFX_TILE_HEIGHT) return "usable as track";
  }
  return "not usable by the demo (it needs three-plane 320 x 240 or 300 x 12)";
}

int Info(int count, char** paths) {
  int failures = 0;
  for (int i = 0; i < count; ++i) {
    Decoded picture;
    std::string why;
    if (!Decode(paths[i], &picture, &why)) {
      Fail(paths[i], why);
      ++failures;
      continue;
    }
    const PcxInfo& info = picture.info;
    std::printf("%s: %s, %s, %d x %d%s: %s\n", paths[i],
                info.planes == PCX_PLANES_RGB ? "three-plane" : "8-bit",
                info.encoding ? "run-length" : "raw", info.width, info.height,
                picture.greyPalette ? ", no palette" : "", Usability(info).c_str());
  }
  return failures == 0 ? 0 : 1;
}

int ToPng(const char* in, const char* out) {
  Decoded picture;
  std::string why;
  if (!Decode(in, &picture, &why)) {
    Fail(in, why);
    return 1;
  }
  if (!PNG_WritePixels(out, picture.pixels.data(), picture.info.width, picture.info.height,
                       picture.info.width, &why)) {
    Fail(out, why);
    return 1;
  }
  return 0;
}

int FromPng(const char* in, const char* out) {
  std::vector<std::uint32_t> pixels;
  int width = 0;
  int height = 0;
  std::string why;
  if (!PNG_ReadPixels(in, &pixels, &width, &height, &why)) {
    Fail(in, why);
    return 1;
  }
  if (!PCX_SaveRgb(out, pixels.data(), width, height)) {
    Fail(out, "cannot write the picture (bad size or write failed)");
    return 1;
  }
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: pcxtool info FILE...\n"
               "       pcxtool to-png IN.pcx OUT.png\n"
               "       pcxtool from-png IN.png OUT.pcx\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "info" && argc >= 3) return Info(argc - 2, argv + 2);
  if (command == "to-png" && argc == 4) return ToPng(argv[2], argv[3]);
  if (command == "from-png" && argc == 4) return FromPng(argv[2], argv[3]);
  return Usage();
}
