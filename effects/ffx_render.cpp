// Composition of one animation frame, and the frame counter that drives it.
//
// A frame is the background (black is see-through), nine bands of track pictures, a wave of
// blue pixels and an in-place smoothing pass around the wave. The work is laid out so that a
// frame costs little more than moving its bytes:
// - the background is laid only where the bands do not cover it, as a branch-free select;
// - the rows of the wave are kept from frame to frame: each frame needs one new sine;
// - the smoothing pass takes everything that does not depend on the pixel to the left off the
//   chain of left neighbours, and steps that chain four pixels at a time (SmoothRowSmallSse2);
//   that needs pixels below 2^24, so the pass first looks at what it will read, and any other
//   content takes the plain pass;
// - the bands are copied between the rows of the pass, beside its arithmetic.
// The vector paths are chosen at run time and give the same frames as the plain one.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "effects/ffx.h"
#include "effects/ffx_render_paths.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define FFX_RENDER_SSE2 1
#else
#define FFX_RENDER_SSE2 0
#endif

#ifndef FFX_RENDER_AVX2
#define FFX_RENDER_AVX2 0
#endif

namespace {

constexpr int kWidth = FFX_FRAME_WIDTH;
constexpr int kFramePixels = FFX_FRAME_WIDTH * FFX_FRAME_HEIGHT;

// Bands: nine of them, one track picture high, from row 120, columns 10-309 (see effects/ffx.h).
constexpr int kBandTop = FFX_BAND_TOP;
constexpr int kBandCount = FFX_BAND_COUNT;
constexpr int kBandRows = FFX_TILE_HEIGHT;
constexpr int kBandLeft = FFX_BAND_LEFT;
constexpr int kBandWidth = FFX_TILE_WIDTH;
constexpr int kBandFrames = 20;  // frames before each band moves on to the next picture
// Pixels of a band row that the background still shows: its right margin and the left margin
// of the next row, which follow each other in memory.
constexpr int kMarginPixels = kWidth - kBandWidth;

// Wave: one blue pixel in each column 180-299, at row 60 - trunc(sin(c + i) * -20.0).
constexpr int kWaveLeft = 180;
constexpr int kWaveWidth = 120;
constexpr int kWaveBaseRow = 60;
constexpr double kWaveScale = -20.0;
constexpr std::uint32_t kWaveColour = 0x000000FFu;

// Smoothing area.
constexpr int kSmoothTop = FFX_SMOOTH_TOP;
constexpr int kSmoothBottom = FFX_SMOOTH_TOP + FFX_SMOOTH_HEIGHT;  // first row below
constexpr int kSmoothLeft = FFX_SMOOTH_LEFT;
constexpr int kSmoothRight = FFX_SMOOTH_LEFT + FFX_SMOOTH_WIDTH;  // first column to the right
// The fast smoothing kernels need pixels below 2^24, so that no sum of theirs can overflow.
constexpr std::uint32_t kHighByte = 0xFF000000u;

constexpr std::int64_t kCounterRange = std::int64_t{1} << 32;

std::int32_t frameCounter = 0;  // frames composed so far; after 2^31 - 1 comes -2^31
int renderPath = -1;            // FFX_PATH_* of the next frame; -1 until the first frame

// The wave's rows, kept from frame to frame: slot (waveHead + i) mod 120 holds the row of
// angle waveFirstAngle + i.
int waveRows[kWaveWidth];
int waveHead = 0;                 // slot of the row of waveFirstAngle
std::int32_t waveFirstAngle = 0;  // angle of column 180
bool waveRowsValid = false;       // false until the rows have been computed once

// a + b as a 32-bit counter: past 2^31 - 1 it goes on from -2^31.
std::int32_t CounterAdd(std::int32_t a, std::int32_t b) {
  std::int64_t sum = std::int64_t{a} + b;
  if (sum > INT32_MAX) sum -= kCounterRange;
  if (sum < INT32_MIN) sum += kCounterRange;
  return static_cast<std::int32_t>(sum);
}

// Picture of band b at counter c: (c / 20 + b) mod 3, a truncating quotient as for any signed
// value, and a remainder taken into 0-2 so that negative counters pick a picture as well.
int BandPicture(std::int32_t c, int band) {
  const int t = (c / kBandFrames + band) % FFX_TILE_COUNT;
  return t < 0 ? t + FFX_TILE_COUNT : t;
}

int WaveRow(std::int32_t angle) {
  const double offset = std::sin(static_cast<double>(angle)) * kWaveScale;
  return kWaveBaseRow - static_cast<int>(offset);
}

// Brings the wave's rows to counter c: one new sine when c follows the last frame's counter,
// all 120 after any other change.
void UpdateWaveRows(std::int32_t c) {
  if (waveRowsValid && waveFirstAngle == c) return;
  if (waveRowsValid && CounterAdd(waveFirstAngle, 1) == c) {
    // The oldest row (column 180's last frame) makes room for the new column 299.
    waveRows[waveHead] = WaveRow(CounterAdd(c, kWaveWidth - 1));
    waveHead = waveHead + 1 == kWaveWidth ? 0 : waveHead + 1;
    waveFirstAngle = c;
    return;
  }
  for (int i = 0; i < kWaveWidth; ++i) waveRows[i] = WaveRow(CounterAdd(c, i));
  waveHead = 0;
  waveFirstAngle = c;
  waveRowsValid = true;
}

void DrawWave(std::uint32_t* frameBuffer, std::int32_t c) {
  UpdateWaveRows(c);
  int slot = waveHead;
  for (int i = 0; i < kWaveWidth; ++i) {
    frameBuffer[waveRows[slot] * kWidth + kWaveLeft + i] = kWaveColour;
    slot = slot + 1 == kWaveWidth ? 0 : slot + 1;
  }
}

// ---- Background ---------------------------------------------------------------------------

void OverlayPlain(std::uint32_t* dst, const std::uint32_t* src, int count) {
  for (int k = 0; k < count; ++k) {
    if (src[k] != 0) dst[k] = src[k];
  }
}

#if FFX_RENDER_SSE2
constexpr int kPrefetchAhead = FFX_PREFETCH_AHEAD;
constexpr int kLinePixels = FFX_LINE_PIXELS;

inline __m128i Load(const std::uint32_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store(std::uint32_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// dst keeps its pixels where src is 0 and takes src's elsewhere, four pixels at a time.
inline void Select(std::uint32_t* dst, const std::uint32_t* src) {
  const __m128i s = Load(src);
  const __m128i seeThrough = _mm_cmpeq_epi32(s, _mm_setzero_si128());
  Store(dst, _mm_or_si128(s, _mm_and_si128(seeThrough, Load(dst))));
}

void OverlaySse2(std::uint32_t* dst, const std::uint32_t* src, int count) {
  int k = 0;
  for (; k + kLinePixels + kPrefetchAhead <= count; k += kLinePixels) {
    _mm_prefetch(reinterpret_cast<const char*>(src + k + kPrefetchAhead), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(dst + k + kPrefetchAhead), _MM_HINT_T0);
    for (int q = 0; q < kLinePixels; q += 4) Select(dst + k + q, src + k + q);
  }
  for (; k + 4 <= count; k += 4) Select(dst + k, src + k);
  OverlayPlain(dst + k, src + k, count - k);
}
#endif

void Overlay(std::uint32_t* dst, const std::uint32_t* src, int count) {
  switch (renderPath) {
#if FFX_RENDER_AVX2
    case FFX_PATH_AVX2:
      FFX_OverlayAvx2(dst, src, count);
      return;
#endif
#if FFX_RENDER_SSE2
    case FFX_PATH_SSE2:
      OverlaySse2(dst, src, count);
      return;
#endif
    default:
      OverlayPlain(dst, src, count);
  }
}

// ---- Bands --------------------------------------------------------------------------------

// Lays band row k (0-107, from row 120 down) and the background after it: the row's right
// margin with the next row's left margin, which follow each other in memory, or after the
// last band row its right margin and every row below the bands. The bands hide the
// background completely, so it is never laid under them.
void LayBandRow(std::uint32_t* frameBuffer, std::int32_t c, int k) {
  const std::uint32_t* picture = tiles[BandPicture(c, k / kBandRows)];
  const int start = (kBandTop + k) * kWidth + kBandLeft;
  std::memcpy(frameBuffer + start, picture + (k % kBandRows) * kBandWidth,
              kBandWidth * sizeof(std::uint32_t));
  const int margin = start + kBandWidth;
  const int count = k == kBandCount * kBandRows - 1 ? kFramePixels - margin : kMarginPixels;
  Overlay(frameBuffer + margin, background + margin, count);
}

// ---- Smoothing pass -----------------------------------------------------------------------

// The pixels that the pass reads: rows 9-90, columns 179-300.
constexpr int kReadTop = kSmoothTop - 1;
constexpr int kReadBottom = kSmoothBottom;  // last row read
constexpr int kReadLeft = kSmoothLeft - 1;
constexpr int kReadWidth = kSmoothRight - kReadLeft + 1;

#if FFX_RENDER_SSE2
bool SmoothingInputsSmallSse2(const std::uint32_t* frameBuffer) {
  __m128i bits = _mm_setzero_si128();
  for (int r = kReadTop; r <= kReadBottom; ++r) {
    const std::uint32_t* row = frameBuffer + r * kWidth + kReadLeft;
    for (int x = 0; x + 4 <= kReadWidth; x += 4) bits = _mm_or_si128(bits, Load(row + x));
    bits = _mm_or_si128(bits, Load(row + kReadWidth - 4));
  }
  const __m128i high = _mm_and_si128(bits, _mm_set1_epi32(static_cast<int>(kHighByte)));
  return _mm_movemask_epi8(_mm_cmpeq_epi32(high, _mm_setzero_si128())) == 0xFFFF;
}
#endif

// True when the path has fast smoothing kernels and every pixel that the pass reads is below
// 2^24, as they need. The plain path always takes the pass that is right for any content.
bool FastSmoothingApplies(const std::uint32_t* frameBuffer) {
  switch (renderPath) {
#if FFX_RENDER_AVX2
    case FFX_PATH_AVX2:
      return FFX_SmoothingInputsSmallAvx2(frameBuffer) != 0;
#endif
#if FFX_RENDER_SSE2
    case FFX_PATH_SSE2:
      return SmoothingInputsSmallSse2(frameBuffer);
#endif
    default:
      static_cast<void>(frameBuffer);
      return false;
  }
}

// Row r of the pass: the pixel at (r, x) becomes (up + left + right + down) >> 2, left and up
// already smoothed: a 32-bit sum that wraps, shifted as a signed value. Right for any frame
// buffer content.
void SmoothRowExact(std::uint32_t* frameBuffer, int r) {
  std::uint32_t* row = frameBuffer + r * kWidth;
  std::uint32_t left = row[kSmoothLeft - 1];
  for (int x = kSmoothLeft; x < kSmoothRight; ++x) {
    const std::uint32_t sum = row[x - kWidth] + left + row[x + 1] + row[x + kWidth];
    // Arithmetic shift by two, written out: the sign bit fills the two top bits.
    left = (sum >> 2) | ((0u - (sum >> 31)) & 0xC0000000u);
    row[x] = left;
  }
}

#if FFX_RENDER_SSE2
// The same row for pixels below 2^24 (no sum overflows, every value stays below 2^24).
//
// Along a row, out[x] = (A[x] + out[x - 1]) >> 2 with A = up + right + down, which does not
// depend on the chain and is computed four columns at a time. Since a quotient of a quotient
// by four is the quotient by sixteen of the combined sum, four steps from o = out[x0 - 1] give
//   out[x0 + j] = (A[x0] + 4 A[x0+1] + ... + 4^j A[x0+j] + o) >> (2j + 2).
// Scaled by 4^(3-j), every lane shares the shift by eight:
//   out[x0 + j] = (U[j] + 4^(3-j) o) >> 8,  U[j] = 64 A[x0+j] + 16 A[x0+j-1] + ...,
// and the chain itself moves on four pixels per add and shift: o' = (U[3] + o) >> 8. With
// every pixel below 2^24, U[j] + 4^(3-j) o stays below 256 * 2^24: 32 unsigned bits hold it.
void SmoothRowSmallSse2(std::uint32_t* frameBuffer, int r) {
  const __m128i scaleEven = _mm_setr_epi32(64, 0, 4, 0);
  const __m128i scaleOdd = _mm_setr_epi32(16, 0, 1, 0);
  std::uint32_t* row = frameBuffer + r * kWidth;
  __m128i left = _mm_set1_epi32(static_cast<int>(row[kSmoothLeft - 1]));
  for (int x = kSmoothLeft; x < kSmoothRight; x += 4) {
    const __m128i a = _mm_add_epi32(_mm_add_epi32(Load(row + x - kWidth), Load(row + x + 1)),
                                    Load(row + x + kWidth));
    const __m128i v = _mm_add_epi32(_mm_slli_epi32(a, 2), _mm_slli_si128(a, 4));
    const __m128i u = _mm_add_epi32(_mm_slli_epi32(v, 4), _mm_slli_si128(v, 8));
    // 4^(3-j) o in lane j: lanes 0 and 2 from one product, 1 and 3 from the other.
    const __m128i even = _mm_mul_epu32(left, scaleEven);
    const __m128i odd = _mm_slli_epi64(_mm_mul_epu32(left, scaleOdd), 32);
    Store(row + x, _mm_srli_epi32(_mm_add_epi32(u, _mm_or_si128(even, odd)), 8));
    left = _mm_srli_epi32(_mm_add_epi32(_mm_shuffle_epi32(u, 0xFF), left), 8);
  }
}
#endif

void SmoothRow(std::uint32_t* frameBuffer, int r, bool fast) {
  if (fast) {
    switch (renderPath) {
#if FFX_RENDER_AVX2
      case FFX_PATH_AVX2:
        FFX_SmoothRowSmallAvx2(frameBuffer, r);
        return;
#endif
#if FFX_RENDER_SSE2
      case FFX_PATH_SSE2:
        SmoothRowSmallSse2(frameBuffer, r);
        return;
#endif
      default:
        break;
    }
  }
  SmoothRowExact(frameBuffer, r);
}

int BestRenderPath() {
#if FFX_RENDER_AVX2
  if (FFX_HasRenderPath(FFX_PATH_AVX2)) return FFX_PATH_AVX2;
#endif
  return FFX_RENDER_SSE2 ? FFX_PATH_SSE2 : FFX_PATH_PLAIN;
}

}  // namespace

// The layers go down in their order wherever they meet; the bands, which meet nothing that
// the wave or the smoothing pass touch, are laid between the rows of the pass, so that their
// copying runs beside the pass's arithmetic.
void FFX_Render(std::uint32_t* frameBuffer) {
  const std::int32_t c = frameCounter;
  if (renderPath < 0) renderPath = BestRenderPath();
  // The background above the bands, and the left margin of the first band row.
  Overlay(frameBuffer, background, kBandTop * kWidth + kBandLeft);
  DrawWave(frameBuffer, c);
  const bool fast = FastSmoothingApplies(frameBuffer);
  int bandRow = 0;
  for (int r = kSmoothTop; r < kSmoothBottom; ++r) {
    SmoothRow(frameBuffer, r, fast);
    LayBandRow(frameBuffer, c, bandRow++);
  }
  while (bandRow < kBandCount * kBandRows) LayBandRow(frameBuffer, c, bandRow++);
  frameCounter = CounterAdd(c, 1);
}

std::int32_t FFX_GetFrameCounter() { return frameCounter; }
void FFX_SetFrameCounter(std::int32_t value) { frameCounter = value; }

int FFX_HasRenderPath(int path) {
  switch (path) {
    case FFX_PATH_PLAIN:
      return 1;
    case FFX_PATH_SSE2:
      return FFX_RENDER_SSE2;
    case FFX_PATH_AVX2:
#if FFX_RENDER_AVX2
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx2") ? 1 : 0;
#else
      return 0;
#endif
    default:
      return 0;
  }
}

int FFX_SetRenderPath(int path) {
  if (!FFX_HasRenderPath(path)) return 0;
  renderPath = path;
  return 1;
}

int FFX_GetRenderPath() {
  if (renderPath < 0) renderPath = BestRenderPath();
  return renderPath;
}
