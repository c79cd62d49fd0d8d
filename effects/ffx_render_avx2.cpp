// The AVX2 kernels of the frame composition. This file alone is built for processors with
// AVX2, and FFX_Render calls into it only after asking the processor. It uses nothing but
// the vector intrinsics, so that no shared inline code is built with these instructions.
//
// The background and the bands move 256 bits at a time. The smoothing pass keeps to blocks
// of four pixels, as its chains of left neighbours need, but in the three-operand encoding
// that AVX brings: fewer instructions than the same steps in SSE2, which count on processors
// that split 256-bit operations in two.
#include <immintrin.h>

#include <cstdint>

#include "effects/ffx.h"
#include "effects/ffx_render_paths.h"

namespace {

constexpr int kWidth = FFX_FRAME_WIDTH;
constexpr int kGroupPixels = FFX_GROUP_PIXELS;
constexpr int kSmoothLeft = FFX_SMOOTH_LEFT;
constexpr int kStripRows = 4;                     // rows smoothed together
constexpr int kBlocks = FFX_SMOOTH_WIDTH / 4;     // blocks of four pixels along a row
constexpr int kReadLeft = FFX_SMOOTH_LEFT - 1;    // first column that the pass reads
constexpr int kReadWidth = FFX_SMOOTH_WIDTH + 2;  // columns 179-300

inline __m256i Load(const std::uint32_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
inline void Store(std::uint32_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}
inline void StoreAligned(std::uint32_t* p, __m256i v) {
  _mm256_store_si256(reinterpret_cast<__m256i*>(p), v);
}
inline __m128i Load4(const std::uint32_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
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

namespace {

// SmoothBlockSse2 (ffx_render.cpp), whose comment gives the arithmetic.
inline __m128i SmoothBlock(std::uint32_t* p, __m128i up, __m128i left) {
  __m128i a = _mm_add_epi32(_mm_add_epi32(up, Load4(p + 1)), Load4(p + kWidth));
  a = _mm_add_epi32(a, _mm_srli_si128(left, 12));
  const __m128i v = _mm_add_epi32(_mm_slli_epi32(a, 2), _mm_slli_si128(a, 4));
  const __m128i u = _mm_add_epi32(_mm_slli_epi32(v, 4), _mm_slli_si128(v, 8));
  const __m128i out = _mm_srli_epi32(u, 8);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), out);
  return out;
}

}  // namespace

// The steps of SmoothFourRowsSse2 (ffx_render.cpp), whose comment gives their order.
int FFX_SmoothFourRowsAvx2(std::uint32_t* frameBuffer, int r) {
  std::uint32_t* first = frameBuffer + r * kWidth + kSmoothLeft;
  __m128i last[kStripRows];
  for (int i = 0; i < kStripRows; ++i) {
    last[i] = _mm_slli_si128(_mm_cvtsi32_si128(static_cast<int>(first[i * kWidth - 1])), 12);
  }
  const auto step = [&](int i, int t) {
    std::uint32_t* p = first + i * kWidth + 4 * (t - i);
    const __m128i up = i == 0 ? Load4(p - kWidth) : last[i - 1];
    last[i] = SmoothBlock(p, up, last[i]);
  };
  const std::uint32_t* ahead = frameBuffer + (r + kStripRows + 1) * kWidth + kReadLeft;
  __m128i seen = _mm_setzero_si128();
  const auto look = [&](int c) {
    const int x = 4 * c < kReadWidth - 4 ? 4 * c : kReadWidth - 4;
    seen = _mm_or_si128(
        seen,
        _mm_or_si128(_mm_or_si128(Load4(ahead + x), Load4(ahead + kWidth + x)),
                     _mm_or_si128(Load4(ahead + 2 * kWidth + x), Load4(ahead + 3 * kWidth + x))));
  };
  constexpr int kLooks = (kReadWidth + 3) / 4;
  for (int t = 0; t < kStripRows - 1; ++t) {
    for (int i = t; i >= 0; --i) step(i, t);
    look(t);
  }
  for (int t = kStripRows - 1; t < kBlocks; ++t) {
    step(3, t);
    step(2, t);
    step(1, t);
    step(0, t);
    look(t);
  }
  for (int t = kBlocks; t < kBlocks + kStripRows - 1; ++t) {
    for (int i = kStripRows - 1; i > t - kBlocks; --i) step(i, t);
    if (t < kLooks) look(t);
  }
  return _mm_testz_si128(seen, _mm_set1_epi32(static_cast<int>(0xFF000000u)));
}
