// The 256-bit kernels of the frame composition. This file alone is built for processors with
// AVX2, and FFX_Render calls into it only after asking the processor. It uses nothing but
// the vector intrinsics, so that no shared inline code is built with these instructions.
#include <immintrin.h>

#include <cstdint>

#include "effects/ffx_render_paths.h"

namespace {

constexpr int kWidth = 320;
constexpr int kPrefetchAhead = 256;  // pixels; see OverlaySse2 in ffx_render.cpp
constexpr int kLinePixels = 16;      // one 64-byte cache line

inline __m256i Load(const std::uint32_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
inline void Store(std::uint32_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

inline __m256i Select(__m256i src, __m256i dst) {
  const __m256i seeThrough = _mm256_cmpeq_epi32(src, _mm256_setzero_si256());
  return _mm256_blendv_epi8(src, dst, seeThrough);
}

inline void OverlayLine(std::uint32_t* dst, const std::uint32_t* src, __m256i& seen) {
  const __m256i v0 = Select(Load(src), Load(dst));
  const __m256i v1 = Select(Load(src + 8), Load(dst + 8));
  Store(dst, v0);
  Store(dst + 8, v1);
  seen = _mm256_or_si256(seen, _mm256_or_si256(v0, v1));
}

}  // namespace

std::uint32_t FFX_OverlayAvx2(std::uint32_t* dst, const std::uint32_t* src, int count) {
  __m256i seen = _mm256_setzero_si256();
  int k = 0;
  for (; k + kLinePixels + kPrefetchAhead <= count; k += kLinePixels) {
    _mm_prefetch(reinterpret_cast<const char*>(src + k + kPrefetchAhead), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(dst + k + kPrefetchAhead), _MM_HINT_T0);
    OverlayLine(dst + k, src + k, seen);
  }
  for (; k + kLinePixels <= count; k += kLinePixels) OverlayLine(dst + k, src + k, seen);
  __m128i seen4 = _mm_or_si128(_mm256_castsi256_si128(seen), _mm256_extracti128_si256(seen, 1));
  for (; k + 4 <= count; k += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + k));
    const __m128i v = _mm_blendv_epi8(s, d, _mm_cmpeq_epi32(s, _mm_setzero_si128()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), v);
    seen4 = _mm_or_si128(seen4, v);
  }
  seen4 = _mm_or_si128(seen4, _mm_shuffle_epi32(seen4, 0x4E));
  seen4 = _mm_or_si128(seen4, _mm_shuffle_epi32(seen4, 0xB1));
  std::uint32_t seenAll = static_cast<std::uint32_t>(_mm_cvtsi128_si32(seen4));
  for (; k < count; ++k) {
    if (src[k] != 0) dst[k] = src[k];
    seenAll |= dst[k];
  }
  return seenAll;
}

// The pass of SmoothSmallSse2 (ffx_render.cpp), eight columns at a time: each 128-bit half is
// a block of four. With per-lane shifts the lanes need no common scale:
//   out[x0 + j] = (R[j] + o) >> (2j + 2),  R[j] = A[x0] + 4 A[x0+1] + ... + 4^j A[x0+j],
// where o is the pixel left of the block; the chain goes o -> (R[3] + o) >> 8 per block.
void FFX_SmoothSmallAvx2(std::uint32_t* frameBuffer) {
  const __m256i weights = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
  const __m256i shifts = _mm256_setr_epi32(2, 4, 6, 8, 2, 4, 6, 8);
  for (int r = FFX_SMOOTH_TOP; r < FFX_SMOOTH_TOP + FFX_SMOOTH_HEIGHT; ++r) {
    std::uint32_t* row = frameBuffer + r * kWidth;
    __m128i left = _mm_set1_epi32(static_cast<int>(row[FFX_SMOOTH_LEFT - 1]));
    for (int x = FFX_SMOOTH_LEFT; x < FFX_SMOOTH_LEFT + FFX_SMOOTH_WIDTH; x += 8) {
      const __m256i a = _mm256_add_epi32(
          _mm256_add_epi32(Load(row + x - kWidth), Load(row + x + 1)), Load(row + x + kWidth));
      __m256i sums = _mm256_sllv_epi32(a, weights);
      sums = _mm256_add_epi32(sums, _mm256_slli_si256(sums, 4));
      sums = _mm256_add_epi32(sums, _mm256_slli_si256(sums, 8));
      const __m256i last = _mm256_shuffle_epi32(sums, 0xFF);
      const __m128i middle = _mm_srli_epi32(_mm_add_epi32(_mm256_castsi256_si128(last), left), 8);
      const __m128i next =
          _mm_srli_epi32(_mm_add_epi32(_mm256_extracti128_si256(last, 1), middle), 8);
      const __m256i lefts = _mm256_inserti128_si256(_mm256_castsi128_si256(left), middle, 1);
      Store(row + x, _mm256_srlv_epi32(_mm256_add_epi32(sums, lefts), shifts));
      left = next;
    }
  }
}
