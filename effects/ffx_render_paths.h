// Code paths of the frame composition. Every path composes the same frames bit for bit; the
// widest one that this build and this processor can run is taken on the first frame. Tests
// and benchmarks may pick another one to compare them.
#pragma once

#include <cstdint>

#include "effects/ffx.h"

inline constexpr int FFX_PATH_PLAIN = 0;  // portable C++, no vector instructions
inline constexpr int FFX_PATH_SSE2 = 1;   // 128-bit vectors: every x86-64 processor
inline constexpr int FFX_PATH_AVX2 = 2;   // 256-bit vectors: only where the processor has them
inline constexpr int FFX_PATH_COUNT = 3;

// How far ahead of the background select the two streams are fetched, in pixels: the
// hardware's own prefetch leaves the loop waiting on the second-level cache.
inline constexpr int FFX_PREFETCH_AHEAD = 256;
inline constexpr int FFX_LINE_PIXELS = 16;  // one 64-byte cache line

// 1 when this build and this processor can run the path, 0 otherwise.
int FFX_HasRenderPath(int path);
// Makes FFX_Render take the path from the next frame on. 1 on success; 0, and no change, when
// the path cannot run here.
int FFX_SetRenderPath(int path);
// The path the next frame takes.
int FFX_GetRenderPath();

// The 256-bit kernels, built only where the compiler can target them (ffx_render_avx2.cpp).
//
// Copies every nonzero pixel of src[0..count) over dst.
void FFX_OverlayAvx2(std::uint32_t* dst, const std::uint32_t* src, int count);
// 1 when every pixel that the smoothing pass reads (rows 9-90, columns 179-300) has a top byte
// of 0, 0 otherwise.
int FFX_SmoothingInputsSmallAvx2(const std::uint32_t* frameBuffer);
// Row r of the smoothing pass, columns 180-299, for a frame buffer of which
// FFX_SmoothingInputsSmallAvx2 said 1.
void FFX_SmoothRowSmallAvx2(std::uint32_t* frameBuffer, int r);
