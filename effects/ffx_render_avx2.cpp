// The 256-bit kernels of the frame composition. This file alone is built for processors with
// AVX2, and FFX_Render calls into it only after asking the processor. It uses nothing but
// the vector intrinsics, so that no shared inline code is built with these instructions.
#include <immintrin.h>

#include <cstdint>

#include "effects/ffx.h"
#include "effects/ffx_render_paths.h"

namespace {

constexpr int kWidth = FFX_FRAME_WIDTH;
constexpr int kPrefetchAhead = FFX_PREFETCH_AHEAD;
constexpr int kLinePixels = FFX_LINE_PIXELS;

inline __m256i Load(const std::uint32_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
inline void Store(std::uint32_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// Writes the nonzero pixels of eight, and only those: the frame buffer is not loaded.
inline void Overlay8(std::uint32_t* dst, const std::uint32_t* src) {
  const __m256i s = Load(src);
  const __m256i opaque =
      _mm256_xor_si256(_mm256_cmpeq_epi32(s, _mm256_setzero_si256()), _mm256_set1_epi32(-1));
  _mm256_maskstore_epi32(reinterpret_cast<int*>(dst), opaque, s);
}

}  // namespace

void FFX_OverlayAvx2(std::uint32_t* dst, const std::uint32_t* src, int count) {
  int k = 0;
  for (; k + kLinePixels + kPrefetchAhead <= count; k += kLinePixels) {
    _mm_prefetch(reinterpret_cast<const char*>(src + k + kPrefetchAhead), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(dst + k + kPrefetchAhead), _MM_HINT_T0);
    Overlay8(dst + k, src + k);
    Overlay8(dst + k + 8, src + k + 8);
  }
  for (; k + 8 <= count; k += 8) Overlay8(dst + k, src + k);
  for (; k < count; ++k) {
    if (src[k] != 0) dst[k] = src[k];
  }
}

int FFX_SmoothingInputsSmallAvx2(const std::uint32_t* frameBuffer) {
  constexpr int kReadWidth = FFX_SMOOTH_WIDTH + 2;  // columns 179-300
  __m256i bits = _mm256_setzero_si256();
  for (int r = FFX_SMOOTH_TOP - 1; r <= FFX_SMOOTH_TOP + FFX_SMOOTH_HEIGHT; ++r) {
    const std::uint32_t* row = frameBuffer + r * kWidth + FFX_SMOOTH_LEFT - 1;
    for (int x = 0; x + 8 <= kReadWidth; x += 8) bits = _mm256_or_si256(bits, Load(row + x));
    bits = _mm256_or_si256(bits, Load(row + kReadWidth - 8));
  }
  return _mm256_testz_si256(bits, _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
}

// The row of SmoothRowSmallSse2 (ffx_render.cpp), eight columns at a time: each 128-bit half
// is a block of four. With per-lane shifts the lanes need no common scale:
//   out[x0 + j] = (R[j] + o) >> (2j + 2),  R[j] = A[x0] + 4 A[x0+1] + ... + 4^j A[x0+j],
// where o is the pixel left of the block; the chain goes o -> (R[3] + o) >> 8 per block.
void FFX_SmoothRowSmallAvx2(std::uint32_t* frameBuffer, int r) {
  const __m256i weights = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
  const __m256i shifts = _mm256_setr_epi32(2, 4, 6, 8, 2, 4, 6, 8);
  std::uint32_t* row = frameBuffer + r * kWidth;
  __m128i left = _mm_set1_epi32(static_cast<int>(row[FFX_SMOOTH_LEFT - 1]));
  for (int x = FFX_SMOOTH_LEFT; x < FFX_SMOOTH_LEFT + FFX_SMOOTH_WIDTH; x += 8) {
    const __m256i a = _mm256_add_epi32(_mm256_add_epi32(Load(row + x - kWidth), Load(row + x + 1)),
                                       Load(row + x + kWidth));
    __m256i sums = _mm256_sllv_epi32(a, weights);
    sums = _mm256_add_epi32(sums, _mm256_slli_si256(sums, 4));
    sums = _mm256_add_epi32(sums, _mm256_slli_si256(sums, 8));
    // R[3] of each block in all four lanes of its half; the chain steps once per half.
    const __m256i last = _mm256_shuffle_epi32(sums, 0xFF);
    const __m128i middle = _mm_srli_epi32(_mm_add_epi32(_mm256_castsi256_si128(last), left), 8);
    const __m128i next =
        _mm_srli_epi32(_mm_add_epi32(_mm256_extracti128_si256(last, 1), middle), 8);
    // The pixel left of each block: o for the first, the first block's last for the second.
    const __m256i lefts = _mm256_inserti128_si256(_mm256_castsi128_si256(left), middle, 1);
    Store(row + x, _mm256_srlv_epi32(_mm256_add_epi32(sums, lefts), shifts));
    left = next;
  }
}
