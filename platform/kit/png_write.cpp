/*
 * Turns rows of pixels into a stream of PNG bytes and hands it to the sink piece by piece. Write
 * sends the signature and IHDR, then converts and compresses one row at a time; whenever out_
 * fills, FlushCompressed sends it through Chunk as an IDAT, and IEND closes the file. Compressed
 * bytes stay in out_ from one row to the next, so a chunk may hold many rows or part of one. A
 * return on failure or stop after the signature leaves the sink with an incomplete file.
 */
#include "platform/kit/png_write.h"

#include <cstring>

namespace plat {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr int kBytesPerPixel = 3;
constexpr std::uint8_t kBitDepth = 8;
constexpr std::uint8_t kColourRgb = 2;
constexpr std::uint8_t kFilterNone = 0;
// Compressed bytes gathered into one IDAT chunk.
constexpr std::size_t kChunkBytes = 1 << 16;
// PNG's sides are 31-bit.
constexpr std::int64_t kPngMaxSide = 0x7FFFFFFF;

void BigEndian(std::uint8_t* out, std::uint32_t value) {
  out[0] = static_cast<std::uint8_t>(value >> 24);
  out[1] = static_cast<std::uint8_t>(value >> 16);
  out[2] = static_cast<std::uint8_t>(value >> 8);
  out[3] = static_cast<std::uint8_t>(value);
}

}  // namespace

PngWriter::PngWriter(int maxWidth) : maxWidth_(maxWidth > 0 ? maxWidth : 0) {
  pixels_.assign(static_cast<std::size_t>(maxWidth_), 0);
  row_.assign(1 + static_cast<std::size_t>(maxWidth_) * kBytesPerPixel, 0);
  out_.assign(kChunkBytes, 0);
  ready_ = deflateInit(&z_, Z_DEFAULT_COMPRESSION) == Z_OK;
}

PngWriter::~PngWriter() {
  if (ready_) deflateEnd(&z_);
}

// The length field counts the data alone, while the CRC covers the type and the data but not the
// length.
bool PngWriter::Chunk(const char* type, const std::uint8_t* data, std::size_t length,
                      const PngSink& sink) {
  std::uint8_t head[8];
  BigEndian(head, static_cast<std::uint32_t>(length));
  std::memcpy(head + 4, type, 4);
  uLong crc = crc32(0L, head + 4, 4);
  // Given a null buffer, zlib's crc32 returns its starting value, so calling it for the empty IEND
  // would lose the CRC of the type.
  if (length > 0) crc = crc32(crc, data, static_cast<uInt>(length));
  std::uint8_t tail[4];
  BigEndian(tail, static_cast<std::uint32_t>(crc));
  return sink(head, sizeof head) && (length == 0 || sink(data, length)) && sink(tail, sizeof tail);
}

// Restarts the output at the front of out_ before the sink has read it, which works because
// deflate does not run again until Chunk returns. With nothing gathered it succeeds without
// sending an empty chunk.
bool PngWriter::FlushCompressed(const PngSink& sink) {
  const std::size_t used = out_.size() - z_.avail_out;
  z_.next_out = out_.data();
  z_.avail_out = static_cast<uInt>(out_.size());
  return used == 0 || Chunk("IDAT", out_.data(), used, sink);
}

PngWriteResult PngWriter::Write(int width, int height, const PngRowSource& rows,
                                const PngSink& sink, const PngStop& stop) {
  if (width <= 0 || height <= 0 || width > maxWidth_ || height > kPngMaxSide) {
    return {PngWriteStatus::kTooLarge, Z_OK};
  }
  if (!ready_) return {PngWriteStatus::kCompressor, Z_MEM_ERROR};
  // The file before may have ended midway; the reset drops its state but keeps zlib's memory.
  const int reset = deflateReset(&z_);
  if (reset != Z_OK) return {PngWriteStatus::kCompressor, reset};

  std::uint8_t header[13];
  BigEndian(header, static_cast<std::uint32_t>(width));
  BigEndian(header + 4, static_cast<std::uint32_t>(height));
  header[8] = kBitDepth;
  header[9] = kColourRgb;
  header[10] = header[11] = header[12] = 0;  // deflate, the five filters, no interlace
  if (!sink(kSignature, sizeof kSignature) || !Chunk("IHDR", header, sizeof header, sink)) {
    return {PngWriteStatus::kSinkRefused, Z_OK};
  }

  z_.next_out = out_.data();
  z_.avail_out = static_cast<uInt>(out_.size());
  const std::size_t rowBytes = 1 + static_cast<std::size_t>(width) * kBytesPerPixel;
  for (int y = 0; y <= height; ++y) {
    // The pass after the last row has no input and only makes deflate give up what it still holds.
    const bool last = y == height;
    if (!last) {
      if (stop && stop()) return {PngWriteStatus::kStopped, Z_OK};
      rows(y, pixels_.data());
      std::uint8_t* out = row_.data();
      *out++ = kFilterNone;
      for (int x = 0; x < width; ++x, out += kBytesPerPixel) {
        const std::uint32_t pixel = pixels_[static_cast<std::size_t>(x)];
        out[0] = static_cast<std::uint8_t>(pixel >> 16);
        out[1] = static_cast<std::uint8_t>(pixel >> 8);
        out[2] = static_cast<std::uint8_t>(pixel);
      }
    }
    z_.next_in = last ? nullptr : row_.data();
    z_.avail_in = last ? 0 : static_cast<uInt>(rowBytes);
    for (;;) {
      const int status = deflate(&z_, last ? Z_FINISH : Z_NO_FLUSH);
      if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
        return {PngWriteStatus::kCompressor, status};
      }
      if (z_.avail_out == 0 && !FlushCompressed(sink)) return {PngWriteStatus::kSinkRefused, Z_OK};
      // The next row overwrites row_, so all its input must be consumed first; the last pass
      // repeats until the stream's end is written.
      if (last ? status == Z_STREAM_END : z_.avail_in == 0) break;
    }
  }
  if (!FlushCompressed(sink) || !Chunk("IEND", nullptr, 0, sink)) {
    return {PngWriteStatus::kSinkRefused, Z_OK};
  }
  return {PngWriteStatus::kWritten, Z_OK};
}

}  // namespace plat
