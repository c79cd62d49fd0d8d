#include "platform/kit/scale.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/kit/fit.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define SCALE_SSE2 1
#else
#define SCALE_SSE2 0
#endif

namespace plat {
namespace {

constexpr int kBytesPerPixel = 4;

bool Usable(const std::uint8_t* pixels, int width, int height, int pitch) {
  return pixels != nullptr && width > 0 && height > 0 &&
         std::int64_t{pitch} >= std::int64_t{width} * kBytesPerPixel;
}

// One source row, each pixel repeated `scale` times. The source is read a pixel at a time
// through memcpy, since its rows need not be aligned to whole pixels.
template <int kScale>
void ExpandFixed(std::uint32_t* out, const std::uint8_t* in, int width) {
  for (int x = 0; x < width; ++x) {
    std::uint32_t pixel;
    std::memcpy(&pixel, in + static_cast<std::size_t>(x) * kBytesPerPixel, sizeof pixel);
    for (int k = 0; k < kScale; ++k) out[k] = pixel;
    out += kScale;
  }
}

void ExpandAny(std::uint32_t* out, const std::uint8_t* in, int width, int scale) {
  for (int x = 0; x < width; ++x) {
    std::uint32_t pixel;
    std::memcpy(&pixel, in + static_cast<std::size_t>(x) * kBytesPerPixel, sizeof pixel);
    std::fill(out, out + scale, pixel);
    out += scale;
  }
}

#if SCALE_SSE2
// Four source pixels a step, each repeated by shuffles within one vector register, so that
// every store writes four output pixels; the pixels left over go one at a time.
template <int kScale>
void ExpandVector(std::uint32_t* out, const std::uint8_t* in, int width) {
  int x = 0;
  for (; x + 4 <= width; x += 4) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x * kBytesPerPixel));
    auto* o = reinterpret_cast<__m128i*>(out);
    if constexpr (kScale == 2) {
      _mm_storeu_si128(o, _mm_unpacklo_epi32(p, p));
      _mm_storeu_si128(o + 1, _mm_unpackhi_epi32(p, p));
    } else if constexpr (kScale == 3) {
      _mm_storeu_si128(o, _mm_shuffle_epi32(p, _MM_SHUFFLE(1, 0, 0, 0)));
      _mm_storeu_si128(o + 1, _mm_shuffle_epi32(p, _MM_SHUFFLE(2, 2, 1, 1)));
      _mm_storeu_si128(o + 2, _mm_shuffle_epi32(p, _MM_SHUFFLE(3, 3, 3, 2)));
    } else {
      _mm_storeu_si128(o, _mm_shuffle_epi32(p, _MM_SHUFFLE(0, 0, 0, 0)));
      _mm_storeu_si128(o + 1, _mm_shuffle_epi32(p, _MM_SHUFFLE(1, 1, 1, 1)));
      _mm_storeu_si128(o + 2, _mm_shuffle_epi32(p, _MM_SHUFFLE(2, 2, 2, 2)));
      _mm_storeu_si128(o + 3, _mm_shuffle_epi32(p, _MM_SHUFFLE(3, 3, 3, 3)));
    }
    out += 4 * kScale;
  }
  ExpandFixed<kScale>(out, in + static_cast<std::size_t>(x) * kBytesPerPixel, width - x);
}
#define SCALE_EXPAND(k) ExpandVector<k>
#else
#define SCALE_EXPAND(k) ExpandFixed<k>
#endif

// The scales of common screens get a loop of their own; the rest share one.
void ExpandRow(std::uint32_t* out, const std::uint8_t* in, int width, int scale) {
  switch (scale) {
    case 1:
      std::memcpy(out, in, static_cast<std::size_t>(width) * kBytesPerPixel);
      break;
    case 2:
      SCALE_EXPAND(2)(out, in, width);
      break;
    case 3:
      SCALE_EXPAND(3)(out, in, width);
      break;
    case 4:
      SCALE_EXPAND(4)(out, in, width);
      break;
    default:
      ExpandAny(out, in, width, scale);
      break;
  }
}

}  // namespace

bool ScaleToOutput(const ScaleSource& source, const ScaleOutput& output, std::uint32_t* row) {
  if (row == nullptr || !Usable(source.pixels, source.width, source.height, source.pitch) ||
      !Usable(output.pixels, output.width, output.height, output.pitch) ||
      output.width > kScaleMaxOutputWidth) {
    return false;
  }
  const FitRect fit = FitMode(output.width, output.height, source.width, source.height);
  if (fit.width < source.width || fit.height < source.height) return false;
  const int scale = fit.width / source.width;

  const std::size_t rowBytes = static_cast<std::size_t>(output.width) * kBytesPerPixel;
  const auto outputRow = [&output](int y) {
    return output.pixels + static_cast<std::ptrdiff_t>(y) * output.pitch;
  };

  for (int y = 0; y < fit.y; ++y) std::memset(outputRow(y), 0, rowBytes);
  std::fill(row, row + fit.x, 0u);
  std::fill(row + fit.x + fit.width, row + output.width, 0u);
  int y = fit.y;
  for (int sourceY = 0; sourceY < source.height; ++sourceY) {
    ExpandRow(row + fit.x, source.pixels + static_cast<std::ptrdiff_t>(sourceY) * source.pitch,
              source.width, scale);
    for (int k = 0; k < scale; ++k, ++y) std::memcpy(outputRow(y), row, rowBytes);
  }
  for (; y < output.height; ++y) std::memset(outputRow(y), 0, rowBytes);
  return true;
}

}  // namespace plat
