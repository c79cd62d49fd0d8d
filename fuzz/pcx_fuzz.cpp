// Fuzz target of the PCX reader. Each input is read as a file; the destination is allocated
// at exactly the size the header asks for, so that any write past it is caught, and the
// reader's promises are checked: a refusal for one byte less room, no half-decoded picture
// left behind by a failure, and the same pixels as a plain byte-at-a-time decoder.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image/pcx.h"

namespace {

// Largest destination tried. Inputs are at most 16 KiB (the runs' -max_len), whose packets
// decode to at most 16 KiB / 2 x 63 bytes, so every picture such an input can fill whole
// fits; larger headers could only be cut short, and clearing megabytes for each of them
// would slow the fuzzer several times over.
constexpr std::uint64_t kMaxRoom = std::uint64_t{1} << 20;

std::FILE* Open(const std::uint8_t* data, std::size_t size) {
  // fmemopen does not take an empty buffer; an empty file is an empty temporary one.
  if (size == 0) return std::tmpfile();
  return fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
}

int LoadInto(const std::uint8_t* data, std::size_t size, void* dest, std::size_t room,
             unsigned char* palette, PcxInfo* info, PcxStatus* status) {
  std::FILE* file = Open(data, size);
  if (!file) return -1;
  const int result = PCX_LoadStream(file, dest, room, palette, info, status);
  std::fclose(file);
  return result;
}

bool AllZero(const unsigned char* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

// A plain decoder that takes the stream one byte at a time, to compare the reader with.
// Fills `out` (room bytes, cleared by the caller) and says whether the data was complete.
bool Reference(const std::uint8_t* data, std::size_t size, const PcxInfo& info,
               unsigned char* out) {
  const std::size_t width = static_cast<std::size_t>(info.width);
  const std::size_t line = static_cast<std::size_t>(info.lineBytes);
  const std::size_t planes = static_cast<std::size_t>(info.planes);
  const std::size_t total = line * planes * static_cast<std::size_t>(info.height);
  std::size_t at = PCX_HEADER_BYTES;
  std::size_t produced = 0;
  const auto put = [&](unsigned char byte) {
    const std::size_t x = produced % line;
    const std::size_t plane = produced / line % planes;
    const std::size_t row = produced / line / planes;
    if (x < width) {
      if (planes == 1) {
        out[row * width + x] = byte;
      } else {
        // Pixels are 0x00RRGGBB in memory order of this machine.
        std::uint32_t pixel;
        std::memcpy(&pixel, out + (row * width + x) * 4, 4);
        pixel |= static_cast<std::uint32_t>(byte) << (8 * (2 - plane));
        std::memcpy(out + (row * width + x) * 4, &pixel, 4);
      }
    }
    ++produced;
  };
  while (produced < total) {
    if (at >= size) return false;
    const unsigned char b = data[at++];
    if (info.encoding == PCX_ENCODING_RAW || b < PCX_RUN_FLAG) {
      put(b);
      continue;
    }
    if (at >= size) return false;
    const unsigned char value = data[at++];
    for (unsigned n = b & PCX_RUN_COUNT_MASK; n > 0 && produced < total; --n) put(value);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PcxInfo info{};
  PcxStatus status = PCX_OK;
  unsigned char probe = 0;
  // No room at all: learns the header, and must write nothing.
  const int probed = LoadInto(data, size, &probe, 0, nullptr, &info, &status);
  if (probed < 0) return 0;
  if (probed != 0 || probe != 0) std::abort();
  if (status != PCX_NO_ROOM) return 0;
  const std::uint64_t needed = PCX_RoomNeeded(info);
  if (needed == 0 || needed > kMaxRoom) return 0;
  // What the input's packets could decode to at most; a picture needing more than twice
  // that can only be cut short, which smaller pictures test as well and far faster.
  const std::uint64_t body = size > PCX_HEADER_BYTES ? size - PCX_HEADER_BYTES : 0;
  if (needed > 2 * (body / 2 * PCX_MAX_RUN + body) + 64) return 0;

  const std::size_t room = static_cast<std::size_t>(needed);
  auto* dest = static_cast<unsigned char*>(std::malloc(room));
  auto* palette = static_cast<unsigned char*>(std::malloc(PCX_PALETTE_BYTES));
  if (!dest || !palette) std::abort();
  std::memset(dest, 0xA5, room);
  std::memset(palette, 0x5A, PCX_PALETTE_BYTES);

  if (LoadInto(data, size, dest, room - 1, palette, &info, &status) != 0 || status != PCX_NO_ROOM) {
    std::abort();
  }
  const bool withPalette = (data[0] & 1) != 0;  // varies with the input, steers both paths
  const int result =
      LoadInto(data, size, dest, room, withPalette ? palette : nullptr, &info, &status);
  if (result < 0) std::abort();
  if ((result == 1) != (status == PCX_OK)) std::abort();
  if (result == 0 && !AllZero(dest, room)) std::abort();
  if (result == 1 || status == PCX_DATA_CUT_SHORT) {
    auto* expected = static_cast<unsigned char*>(std::calloc(room, 1));
    if (!expected) std::abort();
    const bool complete = Reference(data, size, info, expected);
    if (complete != (status != PCX_DATA_CUT_SHORT)) std::abort();
    if (result == 1 && std::memcmp(expected, dest, room) != 0) std::abort();
    std::free(expected);
  }
  if (info.planes == PCX_PLANES_RGB) {
    // Every pixel of a three-plane picture has a top byte of 0.
    for (std::size_t i = 0; i + 4 <= room; i += 4) {
      std::uint32_t pixel;
      std::memcpy(&pixel, dest + i, 4);
      if (pixel >> 24) std::abort();
    }
  }
  std::free(palette);
  std::free(dest);
  return 0;
}
