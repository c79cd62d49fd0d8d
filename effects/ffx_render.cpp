// Composition of one animation frame, and the frame counter that drives it.
//
// A frame is the background (black is see-through), nine bands of track pictures, a wave of
// blue pixels and an in-place smoothing pass around the wave. The work is laid out so that a
// frame costs little more than moving its bytes:
// - the background is laid only where the bands do not cover it, 16 pixels at a time: a
//   group without black is copied, an all-black one is skipped, only a mixed one is blended;
// - band rows are copied with vector stores aligned to the frame buffer (the compiler's own
//   inline copy of a fixed size is a string instruction, slow on some processors);
// - the rows of the wave are kept from frame to frame: each frame needs one new sine;
// - the smoothing pass runs four rows at once, each a block of four pixels behind the row
//   above, so that the row above hands down its results in registers and the four chains of
//   left neighbours overlap (SmoothFourRowsSse2); that needs pixels below 2^24, so the pass
//   first looks at what it will read, and any other content takes the plain pass;
// - the bands are copied between the groups of rows of the pass, beside its arithmetic.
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

// Bands: nine of them, one track picture high, from row 120, columns 10-309.
constexpr int kBandTop = 120;
constexpr int kBandCount = 9;
constexpr int kBandRows = FFX_TILE_HEIGHT;
constexpr int kBandLeft = 10;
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

// ---- Background and bands ----------------------------------------------------------------

// The background over a stretch of count pixels: dst keeps its pixel where src is 0.
void OverlayPlain(std::uint32_t* dst, const std::uint32_t* src, int count) {
  for (int k = 0; k < count; ++k) {
    if (src[k] != 0) dst[k] = src[k];
  }
}

#if FFX_RENDER_SSE2
constexpr int kGroupPixels = FFX_GROUP_PIXELS;

inline __m128i Load(const std::uint32_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store(std::uint32_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
inline void StoreAligned(std::uint32_t* p, __m128i v) {
  _mm_store_si128(reinterpret_cast<__m128i*>(p), v);
}

// Four pixels of src over dst, see-through where src is 0. The frame buffer is read as well
// as written, so this is kept for groups that mix black and colour.
inline void Blend(std::uint32_t* dst, const std::uint32_t* src, __m128i seeThrough) {
  Store(dst, _mm_or_si128(Load(src), _mm_and_si128(seeThrough, Load(dst))));
}

// Every picture has large areas of one kind, so most groups of 16 are either copied whole or
// left alone, and neither reads the frame buffer.
void OverlaySse2(std::uint32_t* dst, const std::uint32_t* src, int count) {
  const __m128i zero = _mm_setzero_si128();
  int k = 0;
  for (; k + kGroupPixels <= count; k += kGroupPixels) {
    const __m128i s0 = Load(src + k), s1 = Load(src + k + 4);
    const __m128i s2 = Load(src + k + 8), s3 = Load(src + k + 12);
    const __m128i z0 = _mm_cmpeq_epi32(s0, zero), z1 = _mm_cmpeq_epi32(s1, zero);
    const __m128i z2 = _mm_cmpeq_epi32(s2, zero), z3 = _mm_cmpeq_epi32(s3, zero);
    const __m128i anySeeThrough = _mm_or_si128(_mm_or_si128(z0, z1), _mm_or_si128(z2, z3));
    if (_mm_movemask_epi8(anySeeThrough) == 0) {
      Store(dst + k, s0);
      Store(dst + k + 4, s1);
      Store(dst + k + 8, s2);
      Store(dst + k + 12, s3);
      continue;
    }
    const __m128i allSeeThrough = _mm_and_si128(_mm_and_si128(z0, z1), _mm_and_si128(z2, z3));
    if (_mm_movemask_epi8(allSeeThrough) == 0xFFFF) continue;
    Blend(dst + k, src + k, z0);
    Blend(dst + k + 4, src + k + 4, z1);
    Blend(dst + k + 8, src + k + 8, z2);
    Blend(dst + k + 12, src + k + 12, z3);
  }
  for (; k + 4 <= count; k += 4) Blend(dst + k, src + k, _mm_cmpeq_epi32(Load(src + k), zero));
  OverlayPlain(dst + k, src + k, count - k);
}

// Copies count pixels; the stores are aligned to 16 bytes once the first pixels are done.
void CopySse2(std::uint32_t* dst, const std::uint32_t* src, int count) {
  int k = 0;
  for (; k < count && (reinterpret_cast<std::uintptr_t>(dst + k) & 15) != 0; ++k) dst[k] = src[k];
  for (; k + kGroupPixels <= count; k += kGroupPixels) {
    const __m128i s0 = Load(src + k), s1 = Load(src + k + 4);
    const __m128i s2 = Load(src + k + 8), s3 = Load(src + k + 12);
    StoreAligned(dst + k, s0);
    StoreAligned(dst + k + 4, s1);
    StoreAligned(dst + k + 8, s2);
    StoreAligned(dst + k + 12, s3);
  }
  for (; k + 4 <= count; k += 4) StoreAligned(dst + k, Load(src + k));
  for (; k < count; ++k) dst[k] = src[k];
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

void Copy(std::uint32_t* dst, const std::uint32_t* src, int count) {
  switch (renderPath) {
#if FFX_RENDER_AVX2
    case FFX_PATH_AVX2:
      FFX_CopyAvx2(dst, src, count);
      return;
#endif
#if FFX_RENDER_SSE2
    case FFX_PATH_SSE2:
      CopySse2(dst, src, count);
      return;
#endif
    default:
      std::memcpy(dst, src, static_cast<std::size_t>(count) * sizeof(std::uint32_t));
  }
}

// The background above the bands, and the left margin of the first band row.
void LayBackgroundAbove(std::uint32_t* frameBuffer) {
  Overlay(frameBuffer, background, kBandTop * kWidth + kBandLeft);
}

// The background after band row k (0-107, from row 120 down): the row's right margin with the
// next row's left margin, which follow each other in memory, or after the last band row its
// right margin and every row below the bands. The bands hide the background completely, so it
// is never laid under them.
void LayBackgroundAfter(std::uint32_t* frameBuffer, int k) {
  const int margin = (kBandTop + k) * kWidth + kBandLeft + kBandWidth;
  const int count = k == kBandCount * kBandRows - 1 ? kFramePixels - margin : kMarginPixels;
  Overlay(frameBuffer + margin, background + margin, count);
}

void CopyBandRow(std::uint32_t* frameBuffer, std::int32_t c, int k) {
  const std::uint32_t* picture = tiles[BandPicture(c, k / kBandRows)];
  Copy(frameBuffer + (kBandTop + k) * kWidth + kBandLeft, picture + (k % kBandRows) * kBandWidth,
       kBandWidth);
}

void LayBandRow(std::uint32_t* frameBuffer, std::int32_t c, int k) {
  CopyBandRow(frameBuffer, c, k);
  LayBackgroundAfter(frameBuffer, k);
}

// ---- Smoothing pass -----------------------------------------------------------------------

// The pixels that the pass reads: rows 9-90, columns 179-300.
constexpr int kReadTop = kSmoothTop - 1;
constexpr int kReadBottom = kSmoothBottom;  // last row read
constexpr int kReadLeft = kSmoothLeft - 1;
constexpr int kReadWidth = kSmoothRight - kReadLeft + 1;
// The fast pass goes down four rows at a time, along each in blocks of four pixels.
constexpr int kGroupRows = 4;
constexpr int kBlocks = FFX_SMOOTH_WIDTH / 4;
static_assert(FFX_SMOOTH_HEIGHT % kGroupRows == 0 && FFX_SMOOTH_WIDTH % 4 == 0);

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

// True when the path has the fast smoothing kernel and every pixel that the pass reads is
// below 2^24, as it needs. The plain path always takes the pass that is right for any content.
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
// One block of four pixels of the pass, at p, for pixels below 2^24 (no sum overflows, every
// value stays below 2^24). `up` is the smoothed block above; lane 3 of `left` is the smoothed
// pixel to the left. Returns the block as stored.
//
// Along a row, out[x] = (A[x] + out[x - 1]) >> 2 with A = up + right + down. Since a quotient
// of a quotient by four is the quotient by sixteen of the combined sum, with o the pixel to
// the left,
//   out[x0 + j] = (A[x0] + o + 4 A[x0+1] + ... + 4^j A[x0+j]) >> (2j + 2).
// Scaled by 4^(3-j), every lane shares the shift by eight:
//   out[x0 + j] = U[j] >> 8,  U[j] = 4^(3-j) (A[x0] + o) + 4^(4-j) A[x0+1] + ... + 64 A[x0+j],
// which two shift-and-add steps give from A with o added to its first lane. Below 2^24 every
// U[j] stays below 256 * 2^24: 32 unsigned bits hold it.
inline __m128i SmoothBlockSse2(std::uint32_t* p, __m128i up, __m128i left) {
  __m128i a = _mm_add_epi32(_mm_add_epi32(up, Load(p + 1)), Load(p + kWidth));
  a = _mm_add_epi32(a, _mm_srli_si128(left, 12));
  const __m128i v = _mm_add_epi32(_mm_slli_epi32(a, 2), _mm_slli_si128(a, 4));
  const __m128i u = _mm_add_epi32(_mm_slli_epi32(v, 4), _mm_slli_si128(v, 8));
  const __m128i out = _mm_srli_epi32(u, 8);
  Store(p, out);
  return out;
}

// Rows r to r + 3 of the pass, for a frame buffer of which SmoothingInputsSmallSse2 said true.
// Each row runs one block behind the row above: at step t row i smooths its block t - i, whose
// upper neighbours the row above finished in the step before. The four chains of left
// neighbours are independent of each other, so they overlap instead of waiting in turn.
void SmoothFourRowsSse2(std::uint32_t* frameBuffer, int r) {
  std::uint32_t* first = frameBuffer + r * kWidth + kSmoothLeft;
  __m128i last[kGroupRows];  // the latest block of each row; first the pixel left of the row
  for (int i = 0; i < kGroupRows; ++i) {
    last[i] = _mm_slli_si128(_mm_cvtsi32_si128(static_cast<int>(first[i * kWidth - 1])), 12);
  }
  // Row i's block t - i; the rows go from the bottom up, so last[i - 1] is still the block the
  // row above smoothed in the step before.
  const auto step = [&](int i, int t) {
    std::uint32_t* p = first + i * kWidth + 4 * (t - i);
    const __m128i up = i == 0 ? Load(p - kWidth) : last[i - 1];
    last[i] = SmoothBlockSse2(p, up, last[i]);
  };
  for (int t = 0; t < kGroupRows - 1; ++t) {
    for (int i = t; i >= 0; --i) step(i, t);
  }
  for (int t = kGroupRows - 1; t < kBlocks; ++t) {
    step(3, t);
    step(2, t);
    step(1, t);
    step(0, t);
  }
  for (int t = kBlocks; t < kBlocks + kGroupRows - 1; ++t) {
    for (int i = kGroupRows - 1; i > t - kBlocks; --i) step(i, t);
  }
}
#endif

// Rows r to r + 3 of the pass.
void SmoothFourRows(std::uint32_t* frameBuffer, int r, bool fast) {
#if FFX_RENDER_SSE2
  if (fast) {
    SmoothFourRowsSse2(frameBuffer, r);
    return;
  }
#else
  static_cast<void>(fast);
#endif
  for (int i = 0; i < kGroupRows; ++i) SmoothRowExact(frameBuffer, r + i);
}

int BestRenderPath() {
#if FFX_RENDER_AVX2
  if (FFX_HasRenderPath(FFX_PATH_AVX2)) return FFX_PATH_AVX2;
#endif
  return FFX_RENDER_SSE2 ? FFX_PATH_SSE2 : FFX_PATH_PLAIN;
}

}  // namespace

// The layers go down in their order wherever they meet; the bands, which meet nothing that
// the wave or the smoothing pass touch, are laid between the groups of rows of the pass, so
// that their copying runs beside the pass's arithmetic.
void FFX_Render(std::uint32_t* frameBuffer) {
  const std::int32_t c = frameCounter;
  if (renderPath < 0) renderPath = BestRenderPath();
  LayBackgroundAbove(frameBuffer);
  DrawWave(frameBuffer, c);
  const bool fast = FastSmoothingApplies(frameBuffer);
  constexpr int kBandRowsTotal = kBandCount * kBandRows;
  constexpr int kGroups = FFX_SMOOTH_HEIGHT / kGroupRows;
  int bandRow = 0;
  for (int g = 0; g < kGroups; ++g) {
    SmoothFourRows(frameBuffer, kSmoothTop + g * kGroupRows, fast);
    for (const int end = (g + 1) * kBandRowsTotal / kGroups; bandRow < end; ++bandRow) {
      LayBandRow(frameBuffer, c, bandRow);
    }
  }
  frameCounter = CounterAdd(c, 1);
}

void FFX_RenderLayer(std::uint32_t* frameBuffer, int layer) {
  const std::int32_t c = frameCounter;
  if (renderPath < 0) renderPath = BestRenderPath();
  constexpr int kBandRowsTotal = kBandCount * kBandRows;
  switch (layer) {
    case FFX_LAYER_BACKGROUND:
      LayBackgroundAbove(frameBuffer);
      for (int k = 0; k < kBandRowsTotal; ++k) LayBackgroundAfter(frameBuffer, k);
      return;
    case FFX_LAYER_BANDS:
      for (int k = 0; k < kBandRowsTotal; ++k) CopyBandRow(frameBuffer, c, k);
      return;
    case FFX_LAYER_WAVE:
      DrawWave(frameBuffer, c);
      return;
    case FFX_LAYER_SMOOTHING: {
      const bool fast = FastSmoothingApplies(frameBuffer);
      for (int r = kSmoothTop; r < kSmoothBottom; r += kGroupRows) {
        SmoothFourRows(frameBuffer, r, fast);
      }
      return;
    }
    default:
      return;
  }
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
