// A small PCX encoder for tests: a header with any field values, and a body written packet by
// packet, so that tests can build both ordinary files and ones no writer would produce (runs
// across plane lines, 0xC0 packets, cut-off data, hostile headers).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "image/pcx_format.h"

namespace pcxtest {

using Bytes = std::vector<std::uint8_t>;

struct PcxHeader {
  int encoding = 1;
  int bitsPerPixel = 8;
  int xmin = 0;
  int ymin = 0;
  int xmax = 0;
  int ymax = 0;
  int planes = 3;
  int bytesPerLine = -1;  // -1: the width
};

inline PcxHeader Header(int planes, int width, int height, int encoding = 1) {
  PcxHeader h;
  h.planes = planes;
  h.xmax = width - 1;
  h.ymax = height - 1;
  h.encoding = encoding;
  return h;
}

inline void Put16(Bytes& out, std::size_t offset, int value) {
  out[offset] = static_cast<std::uint8_t>(value & 0xFF);
  out[offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

inline Bytes HeaderBytes(const PcxHeader& h) {
  Bytes out(PCX_HEADER_BYTES, 0);
  out[PCX_OFF_MANUFACTURER] = PCX_MANUFACTURER;
  out[PCX_OFF_VERSION] = PCX_VERSION;
  out[PCX_OFF_ENCODING] = static_cast<std::uint8_t>(h.encoding);
  out[PCX_OFF_BITS_PER_PIXEL] = static_cast<std::uint8_t>(h.bitsPerPixel);
  Put16(out, PCX_OFF_XMIN, h.xmin);
  Put16(out, PCX_OFF_YMIN, h.ymin);
  Put16(out, PCX_OFF_XMAX, h.xmax);
  Put16(out, PCX_OFF_YMAX, h.ymax);
  out[PCX_OFF_PLANES] = static_cast<std::uint8_t>(h.planes);
  Put16(out, PCX_OFF_BYTES_PER_LINE, h.bytesPerLine >= 0 ? h.bytesPerLine : h.xmax - h.xmin + 1);
  return out;
}

// Packet builders for a body.
inline void Literal(Bytes& body, int value) { body.push_back(static_cast<std::uint8_t>(value)); }
inline void Run(Bytes& body, int count, int value) {
  body.push_back(static_cast<std::uint8_t>(PCX_RUN_FLAG | static_cast<unsigned>(count)));
  body.push_back(static_cast<std::uint8_t>(value));
}

// Encodes a stream of decoded bytes as a writer would within one line: runs of up to
// PCX_MAX_RUN, single bytes that would read as a run packet as runs of one.
inline void Encode(Bytes& body, const Bytes& stream) {
  std::size_t i = 0;
  while (i < stream.size()) {
    std::size_t n = 1;
    while (i + n < stream.size() && n < PCX_MAX_RUN && stream[i + n] == stream[i]) ++n;
    if (n > 1 || stream[i] >= PCX_RUN_FLAG) {
      Run(body, static_cast<int>(n), stream[i]);
    } else {
      Literal(body, stream[i]);
    }
    i += n;
  }
}

// The plane-line stream of three-plane pixels (0x00RRGGBB): per row red, green, blue lines,
// each padded with zeros to `lineBytes`.
inline Bytes PlaneStream(const std::vector<std::uint32_t>& pixels, int width, int height,
                         int lineBytes) {
  Bytes stream;
  for (int y = 0; y < height; ++y) {
    for (int shift = 16; shift >= 0; shift -= 8) {
      for (int x = 0; x < lineBytes; ++x) {
        const std::uint32_t pixel = x < width ? pixels[static_cast<std::size_t>(y) * width + x] : 0;
        stream.push_back(static_cast<std::uint8_t>(pixel >> shift));
      }
    }
  }
  return stream;
}

// A whole file: header, then body as given.
inline Bytes File(const PcxHeader& h, const Bytes& body) {
  const Bytes header = HeaderBytes(h);
  Bytes out(header.size() + body.size());
  std::copy(header.begin(), header.end(), out.begin());
  std::copy(body.begin(), body.end(), out.begin() + static_cast<std::ptrdiff_t>(header.size()));
  return out;
}

// A three-plane file of the pixels, run-length encoded line by line (encoding != 0) or raw.
inline Bytes RgbFile(const std::vector<std::uint32_t>& pixels, int width, int height,
                     int encoding = 1) {
  const Bytes stream = PlaneStream(pixels, width, height, width);
  PcxHeader h = Header(3, width, height, encoding);
  if (encoding == 0) return File(h, stream);
  Bytes body;
  for (std::size_t line = 0; line < stream.size(); line += static_cast<std::size_t>(width)) {
    Encode(body, Bytes(stream.begin() + static_cast<std::ptrdiff_t>(line),
                       stream.begin() + static_cast<std::ptrdiff_t>(line) + width));
  }
  return File(h, body);
}

inline bool WriteFile(const std::string& path, const Bytes& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

inline Bytes ReadFile(const std::string& path) {
  Bytes out;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  std::uint8_t buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  std::fclose(f);
  return out;
}

// Pixels of a test picture with flat stretches (long runs), noise (values of 0xC0 and above
// among them) and colour in every channel.
inline std::vector<std::uint32_t> TestPixels(int width, int height, std::uint32_t seed = 1) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height);
  std::uint32_t state = seed * 2654435761u + 12345u;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint32_t p;
      if ((x / 16 + y / 4) % 2 == 0) {
        p = static_cast<std::uint32_t>((y * 37) & 0xFF) << 16 | 0xC800u | ((x / 16) & 0xFF);
      } else {
        state = state * 1664525u + 1013904223u;
        p = state >> 8;
      }
      out[static_cast<std::size_t>(y) * width + x] = p & 0xFFFFFFu;
    }
  }
  return out;
}

}  // namespace pcxtest
