#include "platform/kit/scale.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>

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

const std::uint8_t* SourceRow(const ScaleSource& source, int y) {
  return source.pixels + static_cast<std::ptrdiff_t>(y) * source.pitch;
}

std::uint8_t* OutputRow(const ScaleOutput& output, int y) {
  return output.pixels + static_cast<std::ptrdiff_t>(y) * output.pitch;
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

// Black rows above and below dest, black columns either side of it in the row buffer.
void ClearAround(const ScaleOutput& output, const Rect& dest, std::uint32_t* row) {
  const std::size_t rowBytes = static_cast<std::size_t>(output.width) * kBytesPerPixel;
  for (int y = 0; y < dest.y; ++y) std::memset(OutputRow(output, y), 0, rowBytes);
  for (int y = dest.y + dest.height; y < output.height; ++y) {
    std::memset(OutputRow(output, y), 0, rowBytes);
  }
  std::fill(row, row + dest.x, 0u);
  std::fill(row + dest.x + dest.width, row + output.width, 0u);
}

// A whole number of output pixels a frame pixel on each axis: each frame row expanded once
// and copied to its output rows.
void ScaleWhole(const ScaleSource& source, const ScaleOutput& output, const Rect& dest,
                std::uint32_t* row) {
  const int across = dest.width / source.width;
  const int down = dest.height / source.height;
  const std::size_t rowBytes = static_cast<std::size_t>(output.width) * kBytesPerPixel;
  ClearAround(output, dest, row);
  int y = dest.y;
  for (int sourceY = 0; sourceY < source.height; ++sourceY) {
    ExpandRow(row + dest.x, SourceRow(source, sourceY), source.width, across);
    for (int k = 0; k < down; ++k, ++y) std::memcpy(OutputRow(output, y), row, rowBytes);
  }
}

std::uint32_t SourcePixel(const ScaleSource& source, int x, int y) {
  std::uint32_t pixel;
  std::memcpy(&pixel, SourceRow(source, y) + static_cast<std::size_t>(x) * kBytesPerPixel,
              sizeof pixel);
  return pixel;
}

// The taps of dest's columns, worked out again only when what they depend on changed.
void PrepareColumns(const ScaleSource& source, const Rect& dest, Sampling sampling,
                    ScaleScratch& scratch, int outputWidth) {
  const int key[4] = {dest.x, dest.width, source.width, static_cast<int>(sampling)};
  if (scratch.row.size() < static_cast<std::size_t>(outputWidth)) {
    scratch.row.resize(static_cast<std::size_t>(outputWidth));
  }
  if (std::equal(key, key + 4, scratch.tapsFor)) return;
  std::copy(key, key + 4, scratch.tapsFor);
  const auto width = static_cast<std::size_t>(dest.width);
  if (sampling == Sampling::kSharp) {
    scratch.sharpRuns.clear();
    scratch.longestRun = 0;
    for (int i = 0; i < dest.width; ++i) {
      const int column = SharpTap(i, dest.width, source.width);
      if (scratch.sharpRuns.empty() || scratch.sharpRuns.back().column != column) {
        scratch.sharpRuns.push_back(SharpRun{column, i, 0});
      }
      SharpRun& run = scratch.sharpRuns.back();
      scratch.longestRun = std::max(scratch.longestRun, ++run.length);
    }
    // Enlarged, every frame column shows, each in a run of its own.
    scratch.everyColumn = scratch.sharpRuns.size() == static_cast<std::size_t>(source.width);
  } else {
    scratch.smoothColumns.resize(width);
    for (int i = 0; i < dest.width; ++i) {
      scratch.smoothColumns[static_cast<std::size_t>(i)] = SmoothTapAt(i, dest.width, source.width);
    }
    for (auto& across : scratch.across) across.resize(width * kBytesPerPixel);
  }
  scratch.acrossRow[0] = scratch.acrossRow[1] = -1;
}

std::uint32_t PixelAt(const std::uint8_t* row, int column) {
  std::uint32_t value;
  std::memcpy(&value, row + static_cast<std::size_t>(column) * kBytesPerPixel, sizeof value);
  return value;
}

#if SCALE_SSE2
// The runs of a row with vectors, kStores of four pixels each, the same number for every run
// (enough for the longest), so that no branch depends on a run's length: each run's stores
// run on into the runs after it, which are stored later and write over them. Where run i
// shows frame column i, four frame pixels are loaded at once and spread by shuffles. Returns
// the runs done, stopping before the first whose stores would run past `width` pixels.
template <int kStores>
std::size_t StoreRuns(std::uint32_t* out, const std::uint8_t* in, const SharpRun* runs,
                      std::size_t count, bool everyColumn, int width) {
  const auto store = [out](int start, __m128i p) {
    for (int k = 0; k < kStores; ++k) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + start + 4 * k), p);
    }
  };
  std::size_t r = 0;
  if (everyColumn) {
    for (; r + 4 <= count && runs[r + 3].start + 4 * kStores <= width; r += 4) {
      const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + r * kBytesPerPixel));
      store(runs[r].start, _mm_shuffle_epi32(p, _MM_SHUFFLE(0, 0, 0, 0)));
      store(runs[r + 1].start, _mm_shuffle_epi32(p, _MM_SHUFFLE(1, 1, 1, 1)));
      store(runs[r + 2].start, _mm_shuffle_epi32(p, _MM_SHUFFLE(2, 2, 2, 2)));
      store(runs[r + 3].start, _mm_shuffle_epi32(p, _MM_SHUFFLE(3, 3, 3, 3)));
    }
  }
  for (; r < count && runs[r].start + 4 * kStores <= width; ++r) {
    store(runs[r].start, _mm_set1_epi32(static_cast<int>(PixelAt(in, runs[r].column))));
  }
  return r;
}
#endif

// One frame row by the runs of dest's columns, `width` pixels in all. The runs near dest's
// edge, and all of them where the longest is long, go a pixel at a time.
void ExpandRuns(std::uint32_t* out, const std::uint8_t* in, const ScaleScratch& scratch,
                int width) {
  const SharpRun* run = scratch.sharpRuns.data();
  const std::size_t count = scratch.sharpRuns.size();
  std::size_t r = 0;
#if SCALE_SSE2
  const bool every = scratch.everyColumn;
  switch ((scratch.longestRun + 3) / 4) {
    case 1:
      r = StoreRuns<1>(out, in, run, count, every, width);
      break;
    case 2:
      r = StoreRuns<2>(out, in, run, count, every, width);
      break;
    case 3:
      r = StoreRuns<3>(out, in, run, count, every, width);
      break;
    case 4:
      r = StoreRuns<4>(out, in, run, count, every, width);
      break;
    default:
      break;
  }
#endif
  for (; r < count; ++r) {
    std::fill(out + run[r].start, out + run[r].start + run[r].length, PixelAt(in, run[r].column));
  }
}

// Sharp at any scale: each frame row under an output row's centre expanded by the runs of
// dest's columns; the next rows under the same frame row copy it again.
void ScaleSharp(const ScaleSource& source, const ScaleOutput& output, const Rect& dest,
                ScaleScratch& scratch) {
  std::uint32_t* row = scratch.row.data();
  const std::size_t rowBytes = static_cast<std::size_t>(output.width) * kBytesPerPixel;
  ClearAround(output, dest, row);
  int built = -1;
  for (int y = 0; y < dest.height; ++y) {
    const int sourceY = SharpTap(y, dest.height, source.height);
    if (sourceY != built) {
      ExpandRuns(row + dest.x, SourceRow(source, sourceY), scratch, dest.width);
      built = sourceY;
    }
    std::memcpy(OutputRow(output, dest.y + y), row, rowBytes);
  }
}

// One frame row mixed across dest's columns: each channel of each column is its two frame
// pixels' weighted sum, kept whole (at most 255 * kSmoothWeightOne).
// The vector paths pack these sums into signed 16-bit lanes and multiply them by weights
// there too: a larger weight would wrap them.
static_assert(255 * kSmoothWeightOne <= std::numeric_limits<std::int16_t>::max(),
              "a channel's sum across must fit a signed 16-bit lane");
void MixAcross(const ScaleSource& source, int sourceY, const Rect& dest, ScaleScratch& scratch,
               std::uint16_t* out) {
  const std::uint8_t* in = SourceRow(source, sourceY);
  const SmoothTap* taps = scratch.smoothColumns.data();
  const auto pixel = [in](int x) { return PixelAt(in, x); };
  int i = 0;
#if SCALE_SSE2
  // Two columns a step: each channel's two values beside its two weights, multiplied and
  // summed in one instruction.
  const __m128i zero = _mm_setzero_si128();
  const auto weights = [taps](int column) {
    const int w = taps[column].weight;
    return _mm_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(kSmoothWeightOne - w) |
                                           (static_cast<std::uint32_t>(w) << 16)));
  };
  for (; i + 2 <= dest.width; i += 2) {
    const __m128i firsts =
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(pixel(taps[i].first))),
                           _mm_cvtsi32_si128(static_cast<int>(pixel(taps[i + 1].first))));
    const __m128i seconds =
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(pixel(taps[i].second))),
                           _mm_cvtsi32_si128(static_cast<int>(pixel(taps[i + 1].second))));
    const __m128i pairs = _mm_unpacklo_epi8(firsts, seconds);
    const __m128i left = _mm_madd_epi16(_mm_unpacklo_epi8(pairs, zero), weights(i));
    const __m128i right = _mm_madd_epi16(_mm_unpackhi_epi8(pairs, zero), weights(i + 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + static_cast<std::size_t>(i) * 4),
                     _mm_packs_epi32(left, right));
  }
#endif
  for (; i < dest.width; ++i) {
    const std::uint32_t first = pixel(taps[i].first);
    const std::uint32_t second = pixel(taps[i].second);
    const int w = taps[i].weight;
    for (int c = 0; c < kBytesPerPixel; ++c) {
      const int shift = 8 * c;
      out[i * 4 + c] = static_cast<std::uint16_t>(
          ((first >> shift) & 0xFFu) * (kSmoothWeightOne - w) + ((second >> shift) & 0xFFu) * w);
    }
  }
}

// The slot of `across` holding frame row `sourceY` mixed across, filled now where neither
// does; `keep` is a slot that must not be taken.
int AcrossSlot(const ScaleSource& source, int sourceY, int keep, const Rect& dest,
               ScaleScratch& scratch) {
  for (int slot = 0; slot < 2; ++slot) {
    if (scratch.acrossRow[slot] == sourceY) return slot;
  }
  const int slot = keep == 0 ? 1 : 0;
  MixAcross(source, sourceY, dest, scratch, scratch.across[slot].data());
  scratch.acrossRow[slot] = sourceY;
  return slot;
}

constexpr int kMixHalf = 1 << (kMixShift - 1);

// The two mixed rows mixed down into output pixels.
void MixDown(const std::uint16_t* top, const std::uint16_t* bottom, int wy, int width,
             std::uint32_t* out) {
  int i = 0;
#if SCALE_SSE2
  // Each channel's two values and two weights multiplied and summed in one instruction.
  const __m128i weights = _mm_set1_epi32(static_cast<int>(
      static_cast<std::uint32_t>(kSmoothWeightOne - wy) | (static_cast<std::uint32_t>(wy) << 16)));
  const __m128i half = _mm_set1_epi32(kMixHalf);
  const auto mix = [&](__m128i t, __m128i b, bool high) {
    const __m128i pairs = high ? _mm_unpackhi_epi16(t, b) : _mm_unpacklo_epi16(t, b);
    return _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(pairs, weights), half), kMixShift);
  };
  for (; i + 4 <= width; i += 4) {
    const auto* t = reinterpret_cast<const __m128i*>(top + static_cast<std::size_t>(i) * 4);
    const auto* b = reinterpret_cast<const __m128i*>(bottom + static_cast<std::size_t>(i) * 4);
    const __m128i t0 = _mm_loadu_si128(t);
    const __m128i b0 = _mm_loadu_si128(b);
    const __m128i t1 = _mm_loadu_si128(t + 1);
    const __m128i b1 = _mm_loadu_si128(b + 1);
    const __m128i low = _mm_packs_epi32(mix(t0, b0, false), mix(t0, b0, true));
    const __m128i high = _mm_packs_epi32(mix(t1, b1, false), mix(t1, b1, true));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
  }
#endif
  for (; i < width; ++i) {
    std::uint32_t pixel = 0;
    for (int c = 0; c < kBytesPerPixel; ++c) {
      const int sum = top[i * 4 + c] * (kSmoothWeightOne - wy) + bottom[i * 4 + c] * wy;
      pixel |= static_cast<std::uint32_t>((sum + kMixHalf) >> kMixShift) << (8 * c);
    }
    out[i] = pixel;
  }
}

// Smooth at any scale: the frame rows either side of each output row's centre mixed across
// (each once while consecutive output rows share it), then mixed down.
void ScaleSmooth(const ScaleSource& source, const ScaleOutput& output, const Rect& dest,
                 ScaleScratch& scratch) {
  std::uint32_t* row = scratch.row.data();
  const std::size_t rowBytes = static_cast<std::size_t>(output.width) * kBytesPerPixel;
  // The frame may have changed since the last call: no row mixed from it then is kept.
  scratch.acrossRow[0] = scratch.acrossRow[1] = -1;
  ClearAround(output, dest, row);
  for (int y = 0; y < dest.height; ++y) {
    const SmoothTap tap = SmoothTapAt(y, dest.height, source.height);
    const int top = AcrossSlot(source, tap.first, -1, dest, scratch);
    const int bottom = AcrossSlot(source, tap.second, top, dest, scratch);
    MixDown(scratch.across[top].data(), scratch.across[bottom].data(), tap.weight, dest.width,
            row + dest.x);
    std::memcpy(OutputRow(output, dest.y + y), row, rowBytes);
  }
}

bool UsableOutput(const ScaleSource& source, const ScaleOutput& output) {
  return Usable(source.pixels, source.width, source.height, source.pitch) &&
         Usable(output.pixels, output.width, output.height, output.pitch) &&
         output.width <= kScaleMaxOutputWidth;
}

}  // namespace

std::uint32_t PresentedPixel(const ScaleSource& source, const Rect& dest, Sampling sampling, int x,
                             int y) {
  if (!dest.Contains(x, y)) return 0;
  const int dx = x - dest.x;
  const int dy = y - dest.y;
  if (sampling == Sampling::kSharp) {
    return SourcePixel(source, SharpTap(dx, dest.width, source.width),
                       SharpTap(dy, dest.height, source.height));
  }
  const SmoothTap across = SmoothTapAt(dx, dest.width, source.width);
  const SmoothTap down = SmoothTapAt(dy, dest.height, source.height);
  return MixPixels(SourcePixel(source, across.first, down.first),
                   SourcePixel(source, across.second, down.first),
                   SourcePixel(source, across.first, down.second),
                   SourcePixel(source, across.second, down.second), across.weight, down.weight);
}

bool ScaleToRect(const ScaleSource& source, const ScaleOutput& output, const Rect& dest,
                 Sampling sampling, ScaleScratch& scratch) {
  if (!UsableOutput(source, output) || dest.width <= 0 || dest.height <= 0 || dest.x < 0 ||
      dest.y < 0 || dest.width > output.width - dest.x || dest.height > output.height - dest.y) {
    return false;
  }
  PrepareColumns(source, dest, sampling, scratch, output.width);
  if (sampling == Sampling::kSharp && IsWholeScale(dest, source.width, source.height)) {
    ScaleWhole(source, output, dest, scratch.row.data());
  } else if (sampling == Sampling::kSharp) {
    ScaleSharp(source, output, dest, scratch);
  } else {
    ScaleSmooth(source, output, dest, scratch);
  }
  return true;
}

bool ScaleRowToRect(const ScaleSource& source, int outputWidth, int outputHeight, const Rect& dest,
                    Sampling sampling, int y, std::uint32_t* out, ScaleScratch& scratch) {
  // The output is only checked for its size here: its one row is the caller's.
  const ScaleOutput shape{reinterpret_cast<std::uint8_t*>(out), outputWidth, outputHeight,
                          outputWidth * kBytesPerPixel};
  if (!UsableOutput(source, shape) || y < 0 || y >= outputHeight || dest.width <= 0 ||
      dest.height <= 0 || dest.x < 0 || dest.y < 0 || dest.width > outputWidth - dest.x ||
      dest.height > outputHeight - dest.y) {
    return false;
  }
  PrepareColumns(source, dest, sampling, scratch, outputWidth);
  if (y == 0) scratch.acrossRow[0] = scratch.acrossRow[1] = -1;
  std::fill(out, out + dest.x, 0u);
  std::fill(out + dest.x + dest.width, out + outputWidth, 0u);
  const int dy = y - dest.y;
  if (dy < 0 || dy >= dest.height) {
    std::fill(out + dest.x, out + dest.x + dest.width, 0u);
  } else if (sampling == Sampling::kSharp) {
    ExpandRuns(out + dest.x, SourceRow(source, SharpTap(dy, dest.height, source.height)), scratch,
               dest.width);
  } else {
    const SmoothTap tap = SmoothTapAt(dy, dest.height, source.height);
    const int top = AcrossSlot(source, tap.first, -1, dest, scratch);
    const int bottom = AcrossSlot(source, tap.second, top, dest, scratch);
    MixDown(scratch.across[top].data(), scratch.across[bottom].data(), tap.weight, dest.width,
            out + dest.x);
  }
  return true;
}

void ReserveScaleScratch(ScaleScratch& scratch, int width) {
  if (width <= 0) return;
  const auto pixels = static_cast<std::size_t>(width);
  scratch.row.reserve(pixels);
  scratch.sharpRuns.reserve(pixels);
  scratch.smoothColumns.reserve(pixels);
  for (auto& across : scratch.across) across.reserve(pixels * kBytesPerPixel);
}

bool ScaleToOutput(const ScaleSource& source, const ScaleOutput& output,
                   const Presentation& presentation, ScaleScratch& scratch) {
  const Rect dest =
      PresentRect(output.width, output.height, source.width, source.height, presentation.scale);
  return ScaleToRect(source, output, dest, presentation.sampling, scratch);
}

}  // namespace plat
