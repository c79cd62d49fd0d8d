// Code paths of the frame composition. Every path composes the same frames bit for bit; the
// widest one that this build and this processor can run is taken on the first frame. Tests
// and benchmarks may pick another one to compare them.
#pragma once

#include <cstdint>

#include "effects/ffx.h"

inline constexpr int FFX_PATH_PLAIN = 0;  // portable C++, no vector instructions
inline constexpr int FFX_PATH_SSE2 = 1;   // 128-bit vectors: every x86-64 processor
inline constexpr int FFX_PATH_AVX2 = 2;   // AVX2: only where the processor has it
inline constexpr int FFX_PATH_COUNT = 3;

// The vector paths lay the background in groups of this many pixels (one 64-byte cache line),
// group g being pixels 16 g to 16 g + 15 of the frame. They learn the kind of each group once
// for each background: an opaque group is copied, a see-through one skipped, and only a
// mixed one is looked at pixel by pixel.
inline constexpr int FFX_GROUP_PIXELS = 16;
inline constexpr std::uint8_t FFX_GROUP_SEE_THROUGH = 0;  // every pixel 0
inline constexpr std::uint8_t FFX_GROUP_OPAQUE = 1;       // no pixel 0
inline constexpr std::uint8_t FFX_GROUP_MIXED = 2;

// The composition keeps what it learnt of the background from frame to frame, and learns it
// afresh for a background at another address. Whoever changes the pixels of the background
// in use, or puts another one where an earlier one was, calls this before the next frame.
void FFX_ForgetBackground();

// 1 when this build and this processor can run the path, 0 otherwise.
int FFX_HasRenderPath(int path);
// Makes FFX_Render take the path from the next frame on. 1 on success; 0, and no change, when
// the path cannot run here.
int FFX_SetRenderPath(int path);
// The path the next frame takes.
int FFX_GetRenderPath();

// The layers of a frame. FFX_RenderLayer draws one of them alone, on the current path and as
// FFX_Render draws it, and leaves the frame counter as it is: benchmarks time each of them.
inline constexpr int FFX_LAYER_BACKGROUND = 0;  // the background above the bands
inline constexpr int FFX_LAYER_BANDS = 1;       // with the background beside and below them
inline constexpr int FFX_LAYER_WAVE = 2;
inline constexpr int FFX_LAYER_SMOOTHING = 3;  // with its looks at the rows that it reads
inline constexpr int FFX_LAYER_COUNT = 4;
void FFX_RenderLayer(std::uint32_t* frameBuffer, int layer);
