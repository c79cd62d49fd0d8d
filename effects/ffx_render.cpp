// Composition of one animation frame, and the frame counter that drives it.
//
// A frame is the background (black is see-through), nine bands of track pictures, a wave of
// blue pixels and an in-place smoothing pass around the wave. The work is laid out so that a
// frame costs little more than moving its bytes:
// - the background is laid only where the bands do not cover it, in groups of 16 pixels whose
//   kind is learnt once for each background: an opaque group is copied, a see-through one
//   skipped, and only a mixed one is looked at pixel by pixel;
// - band rows are copied with vector stores aligned to the frame buffer, each with the
//   background beside it (a copy of a size fixed when building becomes a string instruction,
//   slow for such rows on some processors);
// - the rows of the wave are kept from frame to frame: each frame needs one new sine;
// - the smoothing pass runs in strips of four rows, each row a block of four pixels behind the
//   row above, so that the row above hands down its results in registers and the four chains
//   of left neighbours overlap (ffx_render_kernels.h). That needs pixels below 2^24, so each
//   strip looks at the rows that the next one will read, beside its arithmetic, and any other
//   content takes the plain pass;
// - the bands are laid between the strips of the pass, beside its arithmetic.
// The vector paths, whose kernels are built in files of their own, are chosen at run time and
// give the same frames as the plain one.
#include <cmath>
#include <cstdint>

#include "effects/ffx.h"
#include "effects/ffx_render_paths.h"
#include "effects/ffx_render_vector.h"

// The vector paths of this build, as the build names them.
#ifndef FFX_RENDER_SSE2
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
constexpr int kBandRowsTotal = kBandCount * kBandRows;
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
constexpr std::int64_t kCounterRange = std::int64_t{1} << 32;

std::int32_t frameCounter = 0;        // frames composed so far; after 2^31 - 1 comes -2^31
int renderPath = -1;                  // FFX_PATH_* of the next frame; -1 until the first frame
const FfxKernels* kernels = nullptr;  // those of renderPath; null until the first frame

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

constexpr int kGroupPixels = FFX_GROUP_PIXELS;
constexpr int kBackgroundGroups = kFramePixels / kGroupPixels;

// What the vector paths know of the background: the kind (FFX_GROUP_*) of each group of 16
// pixels, group g being pixels 16 g to 16 g + 15. It is learnt on the first frame that uses a
// background and kept, as the image set does not change while frames are composed: FFX_Init
// makes a new one, at an address of its own, and whoever changes one in place tells the
// composition through FFX_ForgetBackground.
std::uint8_t backgroundGroups[kBackgroundGroups];
const std::uint32_t* groupsOf = nullptr;  // the background they describe; null for none

void LearnBackground() {
  if (groupsOf == background) return;
  for (int g = 0; g < kBackgroundGroups; ++g) {
    int seeThrough = 0;
    for (int k = g * kGroupPixels; k < (g + 1) * kGroupPixels; ++k) {
      seeThrough += background[k] == 0 ? 1 : 0;
    }
    backgroundGroups[g] =
        static_cast<std::uint8_t>(seeThrough == kGroupPixels ? FFX_GROUP_SEE_THROUGH
                                  : seeThrough == 0          ? FFX_GROUP_OPAQUE
                                                             : FFX_GROUP_MIXED);
  }
  groupsOf = background;
}

// The background over pixels first to first + count - 1.
void Overlay(std::uint32_t* frameBuffer, int first, int count) {
  kernels->overlay(frameBuffer, background, backgroundGroups, first, count);
}

// The background above the bands, and the left margin of the first band row.
void LayBackgroundAbove(std::uint32_t* frameBuffer) {
  Overlay(frameBuffer, 0, kBandTop * kWidth + kBandLeft);
}

// The picture row over band row k (0-107, from row 120 down), columns 10-309.
const std::uint32_t* BandPictureRow(std::int32_t c, int k) {
  return tiles[BandPicture(c, k / kBandRows)] + (k % kBandRows) * kBandWidth;
}

// Lays band row k and the background after it: the row's right margin with the next row's
// left margin, which follow each other in memory, or after the last band row its right margin
// and every row below the bands. The bands hide the background completely, so it is never
// laid under them.
void LayBandRow(std::uint32_t* frameBuffer, std::int32_t c, int k) {
  const int start = (kBandTop + k) * kWidth + kBandLeft;
  const int margin = start + kBandWidth;
  const std::uint32_t* picture = BandPictureRow(c, k);
  kernels->layBandRow(frameBuffer + start, picture, frameBuffer + margin, background + margin);
  if (k == kBandRowsTotal - 1) {
    Overlay(frameBuffer, margin + kMarginPixels, kFramePixels - margin - kMarginPixels);
  }
}

// ---- Smoothing pass -----------------------------------------------------------------------

// The pixels that the pass reads: rows 9-90, columns 179-300.
constexpr int kReadTop = kSmoothTop - 1;
// The pass goes down in strips of four rows, along each row in blocks of four pixels.
constexpr int kStripRows = FFX_STRIP_ROWS;
constexpr int kStrips = FFX_SMOOTH_HEIGHT / kStripRows;
static_assert(FFX_SMOOTH_HEIGHT % kStripRows == 0 && FFX_SMOOTH_WIDTH % 4 == 0);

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

void SmoothStripExact(std::uint32_t* frameBuffer, int r) {
  for (int i = 0; i < kStripRows; ++i) SmoothRowExact(frameBuffer, r + i);
}

// The pass, one strip of four rows at a time. The vector paths take the fast kernel as long
// as every row that the pass reads is below 2^24: the rows that the first strip reads are
// looked at before it, and each strip looks at the rows that only the next one reads (the
// rows above are the fast kernel's results, below 2^24 again). From the first strip that
// would read a larger pixel on, and on the plain path always, the pass is the one that is
// right for any content.
struct SmoothingPass {
  bool fast;  // the next strip takes the fast kernel
  explicit SmoothingPass(const std::uint32_t* frameBuffer)
      : fast(kernels->smoothingRowsSmall(frameBuffer, kReadTop, kSmoothTop + kStripRows) != 0) {}
  void Strip(std::uint32_t* frameBuffer, int r) {
    if (fast) {
      fast = kernels->smoothStrip(frameBuffer, r) != 0;
    } else {
      SmoothStripExact(frameBuffer, r);
    }
  }
};

// ---- The plain path's kernels ----------------------------------------------------------

// The picture over pixels first to first + count - 1: a pixel keeps its value where the
// picture is 0. Every pixel is looked at, so the kinds of the groups are not needed.
void OverlayPlain(std::uint32_t* frameBuffer, const std::uint32_t* picture,
                  const std::uint8_t* /*groups*/, int first, int count) {
  for (int k = first; k < first + count; ++k) {
    if (picture[k] != 0) frameBuffer[k] = picture[k];
  }
}

void LayBandRowPlain(std::uint32_t* band, const std::uint32_t* picture, std::uint32_t* margin,
                     const std::uint32_t* marginBackground) {
  for (int x = 0; x < kBandWidth; ++x) band[x] = picture[x];
  OverlayPlain(margin, marginBackground, nullptr, 0, kMarginPixels);
}

// The plain path has no fast smoothing kernel: the pass is always the one that is right for
// any content.
int NeverSmall(const std::uint32_t* /*frameBuffer*/, int /*first*/, int /*last*/) { return 0; }
int SmoothStripPlain(std::uint32_t* frameBuffer, int r) {
  SmoothStripExact(frameBuffer, r);
  return 0;
}

constexpr FfxKernels kPlainKernels{OverlayPlain, LayBandRowPlain, NeverSmall, SmoothStripPlain};

const FfxKernels* KernelsOf(int path) {
  switch (path) {
#if FFX_RENDER_SSE2
    case FFX_PATH_SSE2:
      return &FFX_KERNELS_SSE2;
#endif
#if FFX_RENDER_AVX2
    case FFX_PATH_AVX2:
      return &FFX_KERNELS_AVX2;
#endif
    default:
      return &kPlainKernels;
  }
}

void UsePath(int path) {
  renderPath = path;
  kernels = KernelsOf(path);
}

// The widest path that this build and this processor can run, from the first frame on.
void ChoosePathOnce() {
  if (renderPath >= 0) return;
  for (int path = FFX_PATH_COUNT - 1; path > FFX_PATH_PLAIN; --path) {
    if (FFX_HasRenderPath(path)) {
      UsePath(path);
      return;
    }
  }
  UsePath(FFX_PATH_PLAIN);
}

}  // namespace

// The layers go down in their order wherever they meet; the bands, which meet nothing that
// the wave or the smoothing pass touch, are laid between the strips of the pass, so that
// their copying runs beside the pass's arithmetic.
void FFX_Render(std::uint32_t* frameBuffer) {
  const std::int32_t c = frameCounter;
  ChoosePathOnce();
  if (renderPath != FFX_PATH_PLAIN) LearnBackground();
  LayBackgroundAbove(frameBuffer);
  DrawWave(frameBuffer, c);
  SmoothingPass pass(frameBuffer);
  int bandRow = 0;
  for (int strip = 0; strip < kStrips; ++strip) {
    pass.Strip(frameBuffer, kSmoothTop + strip * kStripRows);
    for (const int end = (strip + 1) * kBandRowsTotal / kStrips; bandRow < end; ++bandRow) {
      LayBandRow(frameBuffer, c, bandRow);
    }
  }
  frameCounter = CounterAdd(c, 1);
}

void FFX_RenderLayer(std::uint32_t* frameBuffer, int layer) {
  const std::int32_t c = frameCounter;
  ChoosePathOnce();
  switch (layer) {
    case FFX_LAYER_BACKGROUND:
      if (renderPath != FFX_PATH_PLAIN) LearnBackground();
      LayBackgroundAbove(frameBuffer);
      return;
    case FFX_LAYER_BANDS:
      if (renderPath != FFX_PATH_PLAIN) LearnBackground();
      for (int k = 0; k < kBandRowsTotal; ++k) LayBandRow(frameBuffer, c, k);
      return;
    case FFX_LAYER_WAVE:
      DrawWave(frameBuffer, c);
      return;
    case FFX_LAYER_SMOOTHING: {
      SmoothingPass pass(frameBuffer);
      for (int r = kSmoothTop; r < kSmoothBottom; r += kStripRows) pass.Strip(frameBuffer, r);
      return;
    }
    default:
      return;
  }
}

void FFX_ForgetBackground() { groupsOf = nullptr; }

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
  UsePath(path);
  return 1;
}

int FFX_GetRenderPath() {
  ChoosePathOnce();
  return renderPath;
}
