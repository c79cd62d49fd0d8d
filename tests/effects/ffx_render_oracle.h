// A plain, step-by-step composition of one frame, written for clarity and nothing else: the
// tests hold every code path of FFX_Render to it, frame after frame.
#pragma once

#include <cmath>
#include <cstdint>

namespace oracle {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kPixels = kWidth * kHeight;
constexpr int kTileWidth = 300;
constexpr int kTileRows = 12;
constexpr int kTilePixels = kTileWidth * kTileRows;

// The counter as a two's-complement 32-bit value: past 2^31 - 1 it goes on from -2^31.
inline std::int32_t Wrap(std::int64_t value) {
  const std::int64_t range = std::int64_t{1} << 32;
  value %= range;
  if (value < 0) value += range;
  if (value > INT32_MAX) value -= range;
  return static_cast<std::int32_t>(value);
}

// Track picture of band b at counter c: the truncating quotient c / 20, and (q + b) mod 3
// taken into 0-2.
inline int BandPicture(std::int32_t c, int band) {
  const std::int64_t q = c / 20 + band;
  return static_cast<int>(((q % 3) + 3) % 3);
}

// Row of the wave pixel in column 180 + i at counter c, before the smoothing pass.
inline int WaveRow(std::int32_t c, int i) {
  const std::int32_t v = Wrap(std::int64_t{c} + i);
  const double n = std::trunc(std::sin(static_cast<double>(v)) * -20.0);
  return 60 - static_cast<int>(n);
}

// (up + left + right + down) >> 2 as the hardware does it on 32-bit words: the sum taken
// modulo 2^32 and read as a signed value, then divided by four rounding down.
inline std::uint32_t Average(std::uint32_t up, std::uint32_t left, std::uint32_t right,
                             std::uint32_t down) {
  const std::uint64_t total = std::uint64_t{up} + left + right + down;
  std::int64_t sum = static_cast<std::int64_t>(total % (std::uint64_t{1} << 32));
  if (sum >= (std::int64_t{1} << 31)) sum -= std::int64_t{1} << 32;
  std::int64_t quotient = sum / 4;
  if (sum % 4 != 0 && sum < 0) quotient -= 1;
  if (quotient < 0) quotient += std::int64_t{1} << 32;
  return static_cast<std::uint32_t>(quotient);
}

// Composes the frame of counter c into fb and returns the next counter.
inline std::int32_t Render(std::uint32_t* fb, const std::uint32_t* background,
                           const std::uint32_t* const tiles[3], std::int32_t c) {
  for (int k = 0; k < kPixels; ++k) fb[k] = background[k] != 0 ? background[k] : fb[k];
  for (int b = 0; b < 9; ++b) {
    const std::uint32_t* tile = tiles[BandPicture(c, b)];
    for (int r = 0; r < kTileRows; ++r) {
      for (int x = 0; x < kTileWidth; ++x)
        fb[(120 + 12 * b + r) * kWidth + 10 + x] = tile[r * kTileWidth + x];
    }
  }
  for (int i = 0; i < 120; ++i) fb[WaveRow(c, i) * kWidth + 180 + i] = 0x000000FF;
  for (int r = 10; r <= 89; ++r) {
    for (int x = 180; x <= 299; ++x) {
      fb[r * kWidth + x] = Average(fb[(r - 1) * kWidth + x], fb[r * kWidth + x - 1],
                                   fb[r * kWidth + x + 1], fb[(r + 1) * kWidth + x]);
    }
  }
  return Wrap(std::int64_t{c} + 1);
}

}  // namespace oracle
