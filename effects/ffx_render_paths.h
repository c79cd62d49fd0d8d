// Code paths of the frame composition. Every path composes the same frames bit for bit; the
// widest one that this build and this processor can run is taken on the first frame. Tests
// and benchmarks may pick another one to compare them.
#pragma once

#include <cstdint>

inline constexpr int FFX_PATH_PLAIN = 0;  // portable C++, no vector instructions
inline constexpr int FFX_PATH_SSE2 = 1;   // 128-bit vectors: every x86-64 processor
inline constexpr int FFX_PATH_AVX2 = 2;   // 256-bit vectors: only where the processor has them
inline constexpr int FFX_PATH_COUNT = 3;

// The background is laid in groups of this many pixels (one 64-byte cache line), each copied,
// skipped or blended as a whole.
inline constexpr int FFX_GROUP_PIXELS = 16;

// The smoothing area: rows FFX_SMOOTH_TOP to FFX_SMOOTH_TOP + FFX_SMOOTH_HEIGHT - 1, columns
// FFX_SMOOTH_LEFT to FFX_SMOOTH_LEFT + FFX_SMOOTH_WIDTH - 1 of the 320-pixel-wide frame.
inline constexpr int FFX_SMOOTH_TOP = 10;
inline constexpr int FFX_SMOOTH_HEIGHT = 80;
inline constexpr int FFX_SMOOTH_LEFT = 180;
inline constexpr int FFX_SMOOTH_WIDTH = 120;

// 1 when this build and this processor can run the path, 0 otherwise.
int FFX_HasRenderPath(int path);
// Makes FFX_Render take the path from the next frame on. 1 on success; 0, and no change, when
// the path cannot run here.
int FFX_SetRenderPath(int path);
// The path the next frame takes.
int FFX_GetRenderPath();

// The layers of a frame. FFX_RenderLayer draws one of them alone, on the current path and as
// FFX_Render draws it, and leaves the frame counter as it is: benchmarks time each of them.
inline constexpr int FFX_LAYER_BACKGROUND = 0;  // every stretch that the bands leave to it
inline constexpr int FFX_LAYER_BANDS = 1;
inline constexpr int FFX_LAYER_WAVE = 2;
inline constexpr int FFX_LAYER_SMOOTHING = 3;  // the look at its inputs, then the pass
inline constexpr int FFX_LAYER_COUNT = 4;
void FFX_RenderLayer(std::uint32_t* frameBuffer, int layer);

// The 256-bit kernels, built only where the compiler can target them (ffx_render_avx2.cpp).
//
// Copies every nonzero pixel of src[0..count) over dst.
void FFX_OverlayAvx2(std::uint32_t* dst, const std::uint32_t* src, int count);
// Copies src[0..count) to dst.
void FFX_CopyAvx2(std::uint32_t* dst, const std::uint32_t* src, int count);
// 1 when every pixel that the smoothing pass reads (rows 9-90, columns 179-300) has a top byte
// of 0, 0 otherwise.
int FFX_SmoothingInputsSmallAvx2(const std::uint32_t* frameBuffer);
