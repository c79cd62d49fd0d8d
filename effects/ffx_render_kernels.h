// The composition's vector kernels, written once for every vector path. A path's own file
// includes this and builds it at the path's instruction set, with the vector type of that
// path (V below). Everything here has internal linkage: each path's file gets its own copy,
// so that no function built for one instruction set can stand in at the link for another
// path's (as an inline function of the same name in two such files would).
//
// V gives the vector of pixels, V::Vector, and V::Over(picture, under): the pixel of picture
// where it is not 0, that of under where it is. The background and the bands move a whole V
// at a time. The smoothing pass keeps to blocks of four pixels, as its chains of left
// neighbours need, on every path; a path built for AVX2 runs the same steps in the
// three-operand encoding, fewer instructions than in SSE2.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "effects/ffx.h"
#include "effects/ffx_render_paths.h"
#include "effects/ffx_render_vector.h"

namespace {

constexpr int kWidth = FFX_FRAME_WIDTH;
constexpr int kGroupPixels = FFX_GROUP_PIXELS;
constexpr int kBandWidth = FFX_TILE_WIDTH;
// Pixels of a band row that the background still shows: its right margin and the left margin
// of the next row, which follow each other in memory.
constexpr int kMarginPixels = FFX_FRAME_WIDTH - FFX_TILE_WIDTH;
constexpr int kStripRows = FFX_STRIP_ROWS;
constexpr int kSmoothLeft = FFX_SMOOTH_LEFT;
constexpr int kBlocks = FFX_SMOOTH_WIDTH / 4;     // blocks of four pixels along a row
constexpr int kReadLeft = FFX_SMOOTH_LEFT - 1;    // first column that the pass reads
constexpr int kReadWidth = FFX_SMOOTH_WIDTH + 2;  // columns 179-300
// The fast smoothing kernel needs pixels below 2^24, so that no sum of its can overflow.
constexpr std::uint32_t kHighByte = 0xFF000000u;

// ---- Background and bands, a vector V at a time ----------------------------------------

template <class V>
constexpr int kLanes = static_cast<int>(sizeof(typename V::Vector) / sizeof(std::uint32_t));

// Unaligned loads and stores. The compilers make one vector move of each; where the address
// is aligned, that move costs what an aligned one does.
template <class V>
typename V::Vector Load(const std::uint32_t* p) {
  typename V::Vector v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class V>
void Store(std::uint32_t* p, typename V::Vector v) {
  std::memcpy(p, &v, sizeof v);
}

// The picture's vector at p over the frame buffer's at q: the frame buffer is read as well as
// written. (A masked store would spare reading it, but on some processors it is many times
// slower.)
template <class V>
void BlendVector(std::uint32_t* q, const std::uint32_t* p) {
  Store<V>(q, V::Over(Load<V>(p), Load<V>(q)));
}

// Pixels first to first + count - 1 of the picture over the frame buffer, each looked at.
template <class V>
void Blend(std::uint32_t* frameBuffer, const std::uint32_t* picture, int first, int count) {
  int k = first;
  for (; k + kLanes<V> <= first + count; k += kLanes<V>) {
    BlendVector<V>(frameBuffer + k, picture + k);
  }
  for (; k < first + count; ++k) {
    if (picture[k] != 0) frameBuffer[k] = picture[k];
  }
}

// One group of 16 pixels copied, every load before the stores.
template <class V>
void CopyGroup(std::uint32_t* to, const std::uint32_t* from) {
  constexpr int kVectors = kGroupPixels / kLanes<V>;
  typename V::Vector v[kVectors];
  for (int i = 0; i < kVectors; ++i) v[i] = Load<V>(from + i * kLanes<V>);
  for (int i = 0; i < kVectors; ++i) Store<V>(to + i * kLanes<V>, v[i]);
}

// By whole groups where it can: an opaque group is copied and a see-through one left alone,
// neither looking at its pixels; only a mixed group is blended.
template <class V>
void Overlay(std::uint32_t* frameBuffer, const std::uint32_t* picture, const std::uint8_t* groups,
             int first, int count) {
  const int end = first + count;
  int k = (first + kGroupPixels - 1) / kGroupPixels * kGroupPixels;
  if (k + kGroupPixels > end) {
    Blend<V>(frameBuffer, picture, first, count);
    return;
  }
  Blend<V>(frameBuffer, picture, first, k - first);
  for (; k + kGroupPixels <= end; k += kGroupPixels) {
    switch (groups[k / kGroupPixels]) {
      case FFX_GROUP_OPAQUE:
        CopyGroup<V>(frameBuffer + k, picture + k);
        break;
      case FFX_GROUP_MIXED:
        Blend<V>(frameBuffer, picture, k, kGroupPixels);
        break;
      default:
        break;
    }
  }
  Blend<V>(frameBuffer, picture, k, end - k);
}

// Band row at `band`: the picture row over its 300 pixels, then the background over the 20
// pixels after it (`margin`, with the background pixels at `marginBackground`). The band's
// stores go to addresses aligned to a vector; the ones at its two ends overlap them.
template <class V>
void LayBandRow(std::uint32_t* band, const std::uint32_t* picture, std::uint32_t* margin,
                const std::uint32_t* marginBackground) {
  constexpr int kLane = kLanes<V>;
  constexpr std::uintptr_t kVectorBytes = sizeof(typename V::Vector);
  static_assert(kMarginPixels >= kLane && kBandWidth >= kGroupPixels);
  Store<V>(band, Load<V>(picture));
  const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(band);
  int k = static_cast<int>(((kVectorBytes - (address & (kVectorBytes - 1))) & (kVectorBytes - 1)) /
                           sizeof(std::uint32_t));
  for (; k + kGroupPixels <= kBandWidth; k += kGroupPixels) CopyGroup<V>(band + k, picture + k);
  for (; k + kLane <= kBandWidth; k += kLane) Store<V>(band + k, Load<V>(picture + k));
  Store<V>(band + kBandWidth - kLane, Load<V>(picture + kBandWidth - kLane));
  // Laying a background pixel twice gives what laying it once gives, so the last vector may
  // overlap the one before.
  int m = 0;
  for (; m + kLane <= kMarginPixels; m += kLane) BlendVector<V>(margin + m, marginBackground + m);
  if (m < kMarginPixels) {
    BlendVector<V>(margin + kMarginPixels - kLane, marginBackground + kMarginPixels - kLane);
  }
}

// ---- Smoothing pass, in blocks of four pixels ------------------------------------------

inline __m128i Load4(const std::uint32_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

bool AllBelowHighByte(__m128i bits) {
  const __m128i high = _mm_and_si128(bits, _mm_set1_epi32(static_cast<int>(kHighByte)));
  return _mm_movemask_epi8(_mm_cmpeq_epi32(high, _mm_setzero_si128())) == 0xFFFF;
}

int SmoothingRowsSmall(const std::uint32_t* frameBuffer, int first, int last) {
  __m128i bits = _mm_setzero_si128();
  for (int r = first; r <= last; ++r) {
    const std::uint32_t* row = frameBuffer + r * kWidth + kReadLeft;
    for (int x = 0; x + 4 <= kReadWidth; x += 4) bits = _mm_or_si128(bits, Load4(row + x));
    bits = _mm_or_si128(bits, Load4(row + kReadWidth - 4));
  }
  return AllBelowHighByte(bits) ? 1 : 0;
}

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
inline __m128i SmoothBlock(std::uint32_t* p, __m128i up, __m128i left) {
  __m128i a = _mm_add_epi32(_mm_add_epi32(up, Load4(p + 1)), Load4(p + kWidth));
  a = _mm_add_epi32(a, _mm_srli_si128(left, 12));
  const __m128i v = _mm_add_epi32(_mm_slli_epi32(a, 2), _mm_slli_si128(a, 4));
  const __m128i u = _mm_add_epi32(_mm_slli_epi32(v, 4), _mm_slli_si128(v, 8));
  const __m128i out = _mm_srli_epi32(u, 8);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), out);
  return out;
}

// Rows r to r + 3 of the pass, for pixels below 2^24 in every row that they read (r - 1 to
// r + 4). Each row runs one block behind the row above: at step t row i smooths its block
// t - i, whose upper neighbours the row above finished in the step before. The four chains of
// left neighbours are independent of each other, so they overlap instead of waiting in turn.
//
// Beside the arithmetic, the steps look at what the next strip will read first: rows r + 5 to
// r + 8, columns 179-300. Returns 1 when all of those are below 2^24.
int SmoothStrip(std::uint32_t* frameBuffer, int r) {
  std::uint32_t* first = frameBuffer + r * kWidth + kSmoothLeft;
  __m128i last[kStripRows];  // the latest block of each row; first the pixel left of the row
  for (int i = 0; i < kStripRows; ++i) {
    last[i] = _mm_slli_si128(_mm_cvtsi32_si128(static_cast<int>(first[i * kWidth - 1])), 12);
  }
  // Row i's block t - i; the rows go from the bottom up, so last[i - 1] is still the block the
  // row above smoothed in the step before.
  const auto step = [&](int i, int t) {
    std::uint32_t* p = first + i * kWidth + 4 * (t - i);
    const __m128i up = i == 0 ? Load4(p - kWidth) : last[i - 1];
    last[i] = SmoothBlock(p, up, last[i]);
  };
  // Four pixels of each of the next strip's rows, at column 179 + 4 c; the last look is at
  // columns 297-300.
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
  static_assert(kStripRows == 4 && kLooks <= kBlocks + kStripRows - 1);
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
  return AllBelowHighByte(seen) ? 1 : 0;
}

// The table of one path, for its vector V.
template <class V>
constexpr FfxKernels VectorKernels() {
  return FfxKernels{Overlay<V>, LayBandRow<V>, SmoothingRowsSmall, SmoothStrip};
}

}  // namespace
