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

// Eight pixels of src over dst, see-through where src is 0: a blend and a plain store. A
// masked store would spare reading dst, but on some processors it is many times slower.
inline void Blend(std::uint32_t* dst, const std::uint32_t* src, __m256i seeThrough) {
  Store(dst, _mm256_blendv_epi8(Load(src), Load(dst), seeThrough));
}

}  // namespace

// In groups of 16 as OverlaySse2 (ffx_render.cpp): copied, skipped or blended.
void FFX_OverlayAvx2(std::uint32_t* dst, const std::uint32_t* src, int count) {
  const __m256i zero = _mm256_setzero_si256();
  int k = 0;
  for (; k + kGroupPixels <= count; k += kGroupPixels) {
    const __m256i s0 = Load(src + k), s1 = Load(src + k + 8);
    const __m256i z0 = _mm256_cmpeq_epi32(s0, zero), z1 = _mm256_cmpeq_epi32(s1, zero);
    if (_mm256_testz_si256(_mm256_or_si256(z0, z1), _mm256_or_si256(z0, z1))) {
      Store(dst + k, s0);
      Store(dst + k + 8, s1);
      continue;
    }
    if (_mm256_testc_si256(_mm256_and_si256(z0, z1), _mm256_set1_epi32(-1))) continue;
    Blend(dst + k, src + k, z0);
    Blend(dst + k + 8, src + k + 8, z1);
  }
  for (; k + 8 <= count; k += 8) Blend(dst + k, src + k, _mm256_cmpeq_epi32(Load(src + k), zero));
  for (; k < count; ++k) {
    if (src[k] != 0) dst[k] = src[k];
  }
}

void FFX_CopyAvx2(std::uint32_t* dst, const std::uint32_t* src, int count) {
  int k = 0;
  for (; k < count && (reinterpret_cast<std::uintptr_t>(dst + k) & 31) != 0; ++k) dst[k] = src[k];
  for (; k + kGroupPixels <= count; k += kGroupPixels) {
    const __m256i s0 = Load(src + k), s1 = Load(src + k + 8);
    StoreAligned(dst + k, s0);
    StoreAligned(dst + k + 8, s1);
  }
  for (; k + 8 <= count; k += 8) StoreAligned(dst + k, Load(src + k));
  for (; k < count; ++k) dst[k] = src[k];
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
