// The composition's AVX2 path: the kernels of ffx_render_kernels.h on vectors of eight
// pixels. This file alone is built for processors with AVX2, and FFX_Render takes its table
// only after asking the processor.
#include <immintrin.h>

#include "effects/ffx_render_kernels.h"

namespace {

struct Avx2 {
  using Vector = __m256i;
  static Vector Over(Vector picture, Vector under) {
    return _mm256_blendv_epi8(picture, under, _mm256_cmpeq_epi32(picture, _mm256_setzero_si256()));
  }
};

}  // namespace

const FfxKernels FFX_KERNELS_AVX2 = VectorKernels<Avx2>();
