// The PCX reader: 8-bit and three-plane pictures, raw or run-length encoded, and a writer
// of three-plane run-length pictures for the tools.
//
// An 8-bit picture (one plane) decodes to one byte a pixel, a palette index, optionally with
// its 256-colour palette. A three-plane picture decodes to 32-bit pixels 0x00RRGGBB. Rows are
// packed top row first with no gap. The reader works in fixed storage of its own and never
// takes memory from the heap; the caller says how much room the destination has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "image/pcx_format.h"

// A three-plane picture is decoded a plane line at a time through buffers of this width.
inline constexpr int PCX_MAX_PLANE_WIDTH = 2048;

// Why a call failed. PCX_OK when it did not.
enum PcxStatus {
  PCX_OK = 0,
  PCX_BAD_ARGUMENT,       // no file name, or no destination for a non-empty room
  PCX_CANNOT_OPEN,        // the file cannot be opened for reading; errno tells why
  PCX_NOT_REGULAR_FILE,   // the name is a directory, a FIFO, a device: not a picture file
  PCX_SHORT_HEADER,       // the file ends inside its 128-byte header
  PCX_BAD_BOUNDS,         // xmax below xmin or ymax below ymin
  PCX_BAD_PLANES,         // a number of planes other than 1 or 3
  PCX_TOO_WIDE,           // a three-plane picture wider than PCX_MAX_PLANE_WIDTH
  PCX_NO_ROOM,            // the picture needs more bytes than the destination has
  PCX_DATA_CUT_SHORT,     // the file ends before the image data is complete
  PCX_NO_PALETTE_MARKER,  // no byte 12 after the image data of an 8-bit picture
  PCX_PALETTE_CUT_SHORT,  // the file ends inside the 768 palette bytes
};

// What the header says, as far as it could be read.
struct PcxInfo {
  int planes;        // number of planes: 1 (8-bit) or 3 (three-plane) decode
  int encoding;      // encoding byte: 0 raw, any other value run-length
  int bitsPerPixel;  // as stored; every sample is read as one byte
  int width;         // xmax - xmin + 1
  int height;        // ymax - ymin + 1
  int bytesPerLine;  // as stored
  int lineBytes;  // decoded bytes a plane line: bytesPerLine where that exceeds width, else width
};

// Only a regular file is opened as a picture: anything else named like one is refused at
// once, without waiting on it. After PCX_CANNOT_OPEN, errno holds the system's reason.

// Reads only the header of fileName into *info and checks bounds, planes and width.
// Returns 1 when a picture of that header can be decoded (given room for it), else 0.
// `status` may be null.
int PCX_ReadInfo(const char* fileName, PcxInfo* info, PcxStatus* status);

// Decodes fileName into `destination`, which has room for `roomBytes` bytes: width x height
// bytes for an 8-bit picture, width x height x 4 for a three-plane one. With a palette
// destination (768 bytes) an 8-bit picture also delivers the palette that follows its image
// data; a three-plane picture never touches it. Returns 1 on success. Returns 0 for every
// file it cannot decode whole: nothing is written for a file refused by its header, and
// image data or a palette cut short leave the picture's extent of the destination cleared
// to 0 and the palette destination untouched. `info` and `status` may be null; *info is
// filled as far as the header was read.
int PCX_Load(const char* fileName, void* destination, std::size_t roomBytes, unsigned char* palette,
             PcxInfo* info = nullptr, PcxStatus* status = nullptr);

// The same decode from a stream positioned at the start of a picture. The stream is left
// open, read up to an unspecified point past the picture.
int PCX_LoadStream(std::FILE* file, void* destination, std::size_t roomBytes,
                   unsigned char* palette, PcxInfo* info, PcxStatus* status);

// Bytes of destination a picture of this header needs (0 for kinds that do not decode).
std::uint64_t PCX_RoomNeeded(const PcxInfo& info);

// A short text of a status, in words a person can act on ("the file ends inside its header").
const char* PCX_StatusText(PcxStatus status);

// Writes width x height pixels (0x00RRGGBB, packed rows) as a three-plane run-length picture
// with plane lines padded to an even number of bytes. Returns 1 on success, 0 on a bad size
// or a failed write.
int PCX_SaveRgb(const char* fileName, const std::uint32_t* pixels, int width, int height);
