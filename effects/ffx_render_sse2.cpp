// The composition's SSE2 path: the kernels of ffx_render_kernels.h on vectors of four pixels.
// Built wherever the compiler targets SSE2: on every x86-64 processor, and in the web build,
// whose compiler translates these instructions into 128-bit WebAssembly ones.
#include <emmintrin.h>

#include "effects/ffx_render_kernels.h"

namespace {

struct Sse2 {
  using Vector = __m128i;
  // picture | (under where picture is 0): picture adds nothing to the lanes it does not fill.
  static Vector Over(Vector picture, Vector under) {
    const Vector seeThrough = _mm_cmpeq_epi32(picture, _mm_setzero_si128());
    return _mm_or_si128(picture, _mm_and_si128(seeThrough, under));
  }
};

}  // namespace

const FfxKernels FFX_KERNELS_SSE2 = VectorKernels<Sse2>();
