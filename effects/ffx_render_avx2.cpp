// The 256-bit kernels of the frame composition. This file alone is built for processors with
// AVX2, and FFX_Render calls into it only after asking the processor. It uses nothing but
// the vector intrinsics, so that no shared inline code is built with these instructions.
#include <immintrin.h>

#include <cstdint>

#include "effects/ffx.h"
#include "effects/ffx_render_paths.h"

namespace {

constexpr int kWidth = FFX_FRAME_WIDTH;
constexpr int kGroupPixels = FFX_GROUP_PIXELS;

inline __m256i Load(const std::uint32_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
inline void Store(std::uint32_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}
inline void StoreAligned(std::uint32_t* p, __m256i v) {
  _mm256_store_si256(reinterpret_cast<__m256i*>(p), v);
}

// Pixels first to first + count - 1 of the picture over the frame buffer, each looked at:
// a blend and a plain store. A masked store would spare reading the frame buffer, but on some
// processors it is many times slower.
void Blend(std::uint32_t* frameBuffer, const std::uint32_t* picture, int first, int count) {
  const __m256i zero = _mm256_setzero_si256();
  int k = first;
  for (; k + 8 <= first + count; k += 8) {
    const __m256i s = Load(picture + k);
    Store(frameBuffer + k,
          _mm256_blendv_epi8(s, Load(frameBuffer + k), _mm256_cmpeq_epi32(s, zero)));
  }
  for (; k < first + count; ++k) {
    if (picture[k] != 0) frameBuffer[k] = picture[k];
  }
}

}  // namespace

// By whole groups where it can, as OverlaySse2 (ffx_render.cpp).
void FFX_OverlayAvx2(std::uint32_t* frameBuffer, const std::uint32_t* picture,
                     const std::uint8_t* groups, int first, int count) {
  const int end = first + count;
  int k = (first + kGroupPixels - 1) / kGroupPixels * kGroupPixels;
  if (k + kGroupPixels > end) {
    Blend(frameBuffer, picture, first, count);
    return;
  }
  Blend(frameBuffer, picture, first, k - first);
  for (; k + kGroupPixels <= end; k += kGroupPixels) {
    switch (groups[k / kGroupPixels]) {
      case FFX_GROUP_OPAQUE: {
        const __m256i s0 = Load(picture + k), s1 = Load(picture + k + 8);
        Store(frameBuffer + k, s0);
        Store(frameBuffer + k + 8, s1);
        break;
      }
      case FFX_GROUP_MIXED:
        Blend(frameBuffer, picture, k, kGroupPixels);
        break;
      default:
        break;
    }
  }
  Blend(frameBuffer, picture, k, end - k);
}

// As LayBandRowSse2 (ffx_render.cpp), with stores aligned to 32 bytes.
void FFX_LayBandRowAvx2(std::uint32_t* band, const std::uint32_t* picture, std::uint32_t* margin,
                        const std::uint32_t* marginBackground) {
  constexpr int kBandWidth = FFX_TILE_WIDTH;
  constexpr int kMarginPixels = FFX_FRAME_WIDTH - FFX_TILE_WIDTH;
  static_assert(kMarginPixels > 8 && kMarginPixels <= 24);
  Store(band, Load(picture));
  int k = static_cast<int>((32 - (reinterpret_cast<std::uintptr_t>(band) & 31)) & 31) / 4;
  for (; k + kGroupPixels <= kBandWidth; k += kGroupPixels) {
    const __m256i s0 = Load(picture + k), s1 = Load(picture + k + 8);
    StoreAligned(band + k, s0);
    StoreAligned(band + k + 8, s1);
  }
  for (; k + 8 <= kBandWidth; k += 8) StoreAligned(band + k, Load(picture + k));
  Store(band + kBandWidth - 8, Load(picture + kBandWidth - 8));
  // Laying a background pixel twice gives what laying it once gives, so the last eight
  // overlap the first sixteen.
  Blend(margin, marginBackground, 0, 8);
  Blend(margin, marginBackground, 8, 8);
  Blend(margin, marginBackground, kMarginPixels - 8, 8);
}
