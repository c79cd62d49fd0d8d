// Layout of a PCX file, declared once for the reader, the writer, the tools and the tests:
// the 128-byte header and its fields, the run-length packets, and the palette tail of an
// 8-bit picture.
#pragma once

inline constexpr int PCX_HEADER_BYTES = 128;

// Byte offsets of the header fields. The 16-bit fields are little-endian.
inline constexpr int PCX_OFF_MANUFACTURER = 0;
inline constexpr int PCX_OFF_VERSION = 1;
inline constexpr int PCX_OFF_ENCODING = 2;
inline constexpr int PCX_OFF_BITS_PER_PIXEL = 3;
inline constexpr int PCX_OFF_XMIN = 4;
inline constexpr int PCX_OFF_YMIN = 6;
inline constexpr int PCX_OFF_XMAX = 8;
inline constexpr int PCX_OFF_YMAX = 10;
inline constexpr int PCX_OFF_HORIZONTAL_DPI = 12;
inline constexpr int PCX_OFF_VERTICAL_DPI = 14;
inline constexpr int PCX_OFF_PLANES = 65;
inline constexpr int PCX_OFF_BYTES_PER_LINE = 66;
inline constexpr int PCX_OFF_PALETTE_TYPE = 68;

// What writers put in the first two bytes; the reader accepts any value there.
inline constexpr int PCX_MANUFACTURER = 10;
inline constexpr int PCX_VERSION = 5;

// Encoding byte: raw image data; any other value means run-length packets.
inline constexpr int PCX_ENCODING_RAW = 0;
inline constexpr int PCX_ENCODING_RLE = 1;

// Run-length packets: a byte at or above PCX_RUN_FLAG starts a run, whose count is its low
// six bits and whose value is the next byte; any lower byte stands for itself.
inline constexpr unsigned PCX_RUN_FLAG = 0xC0;
inline constexpr unsigned PCX_RUN_COUNT_MASK = 0x3F;
inline constexpr int PCX_MAX_RUN = 63;

// The two kinds of picture the reader decodes, by their number of planes.
inline constexpr int PCX_PLANES_INDEXED = 1;
inline constexpr int PCX_PLANES_RGB = 3;

// The palette tail of an 8-bit picture: a marker byte, then 256 entries of red, green, blue.
inline constexpr int PCX_PALETTE_MARKER = 12;
inline constexpr int PCX_PALETTE_BYTES = 768;
