// Display settings fixed when the program is built, and the process-wide buffers that
// the start-up code owns and the frame transfer reads without being handed them.
#pragma once

#include <cstdint>

#ifndef FFX_SCREEN_BPP
#define FFX_SCREEN_BPP 32
#endif

inline constexpr std::int32_t SCREEN_WIDTH = 320;
inline constexpr std::int32_t SCREEN_HEIGHT = 240;
inline constexpr std::int32_t SCREEN_BPP = FFX_SCREEN_BPP;

static_assert(SCREEN_BPP == 32 || SCREEN_BPP == 8,
              "the frame buffer is 32-bit pixels or 8-bit indices");

// Bytes in one row of the frame buffer, and in the whole of it.
inline constexpr std::int32_t FRAME_ROW_BYTES = (SCREEN_WIDTH * SCREEN_BPP) / 8;
inline constexpr std::int32_t FRAME_BYTES = FRAME_ROW_BYTES * SCREEN_HEIGHT;

// The frame buffer: SCREEN_HEIGHT rows of FRAME_ROW_BYTES, top row first, no gap.
// Allocated once by WinMain before the display is set up; never freed.
extern unsigned char* g_frameBuffer;

// The staging buffer of the indexed mode: SCREEN_WIDTH x SCREEN_HEIGHT 32-bit pixels.
// Null unless SCREEN_BPP is 8.
extern std::uint32_t* g_stagingBuffer;
