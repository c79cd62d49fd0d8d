// Writer of three-plane run-length PCX pictures, for the tools that make and convert pictures.
// Runs stay within a plane line, and plane lines are padded to an even length, as the common
// writers do, so that other readers take the files as well.
#include <cstring>

#include "image/pcx.h"

namespace {

constexpr int kBitsPerSample = 8;
constexpr int kDotsPerInch = 72;
constexpr int kPaletteTypeColour = 1;
constexpr int kMaxWidth = 65534;  // bytes per line, rounded up to even, must fit 16 bits
constexpr int kMaxHeight = 65536;
// Encoded bytes gathered before they are written; a packet is at most two bytes.
constexpr std::size_t kOutBytes = 8192;

struct Output {
  std::FILE* file;               // the stream written
  std::size_t used;              // bytes of buf in use
  bool ok;                       // no write has failed
  unsigned char buf[kOutBytes];  // encoded bytes not yet written
};

void Flush(Output& out) {
  if (out.used > 0 && std::fwrite(out.buf, 1, out.used, out.file) != out.used) out.ok = false;
  out.used = 0;
}

void Put(Output& out, unsigned value) {
  if (out.used == kOutBytes) Flush(out);
  out.buf[out.used++] = static_cast<unsigned char>(value);
}

void Put16(unsigned char* header, int offset, int value) {
  header[offset] = static_cast<unsigned char>(value & 0xFF);
  header[offset + 1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

// One plane line as packets: repeats as runs of up to PCX_MAX_RUN, single bytes as literals unless
// their value would read as a run.
void EncodeLine(Output& out, const unsigned char* line, int length) {
  int x = 0;
  while (x < length) {
    const unsigned char value = line[x];
    int count = 1;
    while (x + count < length && count < PCX_MAX_RUN && line[x + count] == value) ++count;
    if (count > 1 || value >= PCX_RUN_FLAG) {
      Put(out, PCX_RUN_FLAG | static_cast<unsigned>(count));
    }
    Put(out, value);
    x += count;
  }
}

}  // namespace

int PCX_SaveRgb(const char* fileName, const std::uint32_t* pixels, int width, int height) {
  if (!fileName || !pixels || width < 1 || height < 1 || width > kMaxWidth || height > kMaxHeight) {
    return 0;
  }
  const int bytesPerLine = width + (width & 1);
  unsigned char header[PCX_HEADER_BYTES] = {};
  header[PCX_OFF_MANUFACTURER] = PCX_MANUFACTURER;
  header[PCX_OFF_VERSION] = PCX_VERSION;
  header[PCX_OFF_ENCODING] = PCX_ENCODING_RLE;
  header[PCX_OFF_BITS_PER_PIXEL] = kBitsPerSample;
  Put16(header, PCX_OFF_XMAX, width - 1);
  Put16(header, PCX_OFF_YMAX, height - 1);
  Put16(header, PCX_OFF_HORIZONTAL_DPI, kDotsPerInch);
  Put16(header, PCX_OFF_VERTICAL_DPI, kDotsPerInch);
  header[PCX_OFF_PLANES] = PCX_PLANES_RGB;
  Put16(header, PCX_OFF_BYTES_PER_LINE, bytesPerLine);
  Put16(header, PCX_OFF_PALETTE_TYPE, kPaletteTypeColour);

  std::FILE* file = std::fopen(fileName, "wb");
  if (!file) return 0;
  Output out;
  out.file = file;
  out.used = 0;
  out.ok = std::fwrite(header, 1, sizeof header, file) == sizeof header;
  unsigned char line[kMaxWidth];
  for (int y = 0; y < height && out.ok; ++y) {
    const std::uint32_t* row = pixels + static_cast<std::size_t>(y) * width;
    for (int shift = 16; shift >= 0; shift -= 8) {
      for (int x = 0; x < width; ++x) line[x] = static_cast<unsigned char>(row[x] >> shift);
      if (bytesPerLine > width) line[width] = 0;
      EncodeLine(out, line, bytesPerLine);
    }
  }
  Flush(out);
  const bool closed = std::fclose(file) == 0;
  return out.ok && closed ? 1 : 0;
}
