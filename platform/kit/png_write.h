// A PNG file of 0x00RRGGBB pixels written as it is encoded: the caller gives each row when
// the encoder asks for it and takes the file's bytes as they come, so a picture of any
// size needs only a row and the compressor's memory. The CRCs and the compression are
// zlib's.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace plat {

// Fills row y (0 at the top, asked for in order) with the picture's width pixels.
using PngRowSource = std::function<void(int y, std::uint32_t* pixels)>;
// Takes the next `count` bytes of the file; false ends the writing (the sink keeps why).
using PngSink = std::function<bool(const std::uint8_t* bytes, std::size_t count)>;
// Asked between rows: true ends the writing early.
using PngStop = std::function<bool()>;

enum class PngWriteStatus {
  kWritten,
  kTooLarge,     // a side is not positive, or wider than the writer's rows
  kSinkRefused,  // the sink said false
  kStopped,      // the stop said true
  kCompressor,   // zlib failed; its code in PngWriteResult::zlibCode
};

struct PngWriteResult {
  PngWriteStatus status = PngWriteStatus::kWritten;
  int zlibCode = Z_OK;
};

// The compressor and the rows of one writer, made once and used for any number of files,
// so that a file allocates nothing.
class PngWriter {
 public:
  explicit PngWriter(int maxWidth);
  ~PngWriter();
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  // False where zlib could not be set up; Write then fails with kCompressor.
  bool Ready() const { return ready_; }
  int MaxWidth() const { return maxWidth_; }

  // Writes an 8-bit RGB PNG of width x height pixels (height up to PNG's 2^31 - 1).
  PngWriteResult Write(int width, int height, const PngRowSource& rows, const PngSink& sink,
                       const PngStop& stop = nullptr);

 private:
  bool Chunk(const char* type, const std::uint8_t* data, std::size_t length, const PngSink& sink);
  bool FlushCompressed(const PngSink& sink);

  int maxWidth_;                       // the widest picture the rows hold
  bool ready_ = false;                 // deflateInit succeeded
  z_stream z_{};                       // the compressor, reset for each file
  std::vector<std::uint32_t> pixels_;  // the row the source fills
  std::vector<std::uint8_t> row_;      // that row as PNG has it: a filter byte, then RGB
  std::vector<std::uint8_t> out_;      // compressed bytes on their way into an IDAT chunk
};

}  // namespace plat
