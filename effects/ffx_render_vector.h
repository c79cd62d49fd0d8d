// The kernels of the composition's paths, as FFX_Render calls them: one table a path. The
// plain path's is in ffx_render.cpp; each vector path's is built from the same source
// (ffx_render_kernels.h) in a file of its own at its own instruction set
// (ffx_render_sse2.cpp, ffx_render_avx2.cpp). Only the tables are seen outside those files;
// the build says which vector paths exist (FFX_RENDER_SSE2, FFX_RENDER_AVX2).
#pragma once

#include <cstdint>

#include "effects/ffx.h"

// The smoothing pass goes down in strips of this many rows, along each row in blocks of four
// pixels.
inline constexpr int FFX_STRIP_ROWS = 4;

struct FfxKernels {
  // Lays the background picture over pixels first to first + count - 1 of the frame buffer:
  // every nonzero pixel replaces the frame buffer's; groups holds the kind (FFX_GROUP_*) of
  // each group of it.
  void (*overlay)(std::uint32_t* frameBuffer, const std::uint32_t* picture,
                  const std::uint8_t* groups, int first, int count);
  // Lays one band row: the FFX_TILE_WIDTH pixels of picture at band, then the background over
  // the margin pixels at margin, whose background pixels are at marginBackground.
  void (*layBandRow)(std::uint32_t* band, const std::uint32_t* picture, std::uint32_t* margin,
                     const std::uint32_t* marginBackground);
  // 1 when every pixel that the smoothing pass reads in rows first to last is below 2^24 and
  // the path has a fast kernel for such rows (smoothStrip); 0 otherwise.
  int (*smoothingRowsSmall)(const std::uint32_t* frameBuffer, int first, int last);
  // Smooths rows r to r + 3, whose pass reads only pixels below 2^24; returns 1 when the rows
  // that the next strip will read first (r + 5 to r + 8) are below 2^24 too and the path's
  // fast kernel may smooth them.
  int (*smoothStrip)(std::uint32_t* frameBuffer, int r);
};

// 128-bit vectors, and 256-bit ones, which only processors with AVX2 may run.
extern const FfxKernels FFX_KERNELS_SSE2;
extern const FfxKernels FFX_KERNELS_AVX2;
