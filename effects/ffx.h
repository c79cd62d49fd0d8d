// The effects module: the image set, loaded once at start-up, and the per-frame
// composition of the animation into a 320 x 240 frame buffer of 0x00RRGGBB pixels.
#pragma once

#include <cstdint>

// Sizes of the image set and of the frame the composition is laid out for.
inline constexpr int FFX_FRAME_WIDTH = 320;
inline constexpr int FFX_FRAME_HEIGHT = 240;
inline constexpr int FFX_BACKGROUND_WIDTH = 320;
inline constexpr int FFX_BACKGROUND_HEIGHT = 240;
inline constexpr int FFX_TILE_WIDTH = 300;
inline constexpr int FFX_TILE_HEIGHT = 12;
inline constexpr int FFX_TILE_COUNT = 3;

// The pictures, opened by these bare names in the working directory.
inline constexpr const char* FFX_BACKGROUND_FILE = "fondo.pcx";
inline constexpr const char* const FFX_TILE_FILES[FFX_TILE_COUNT] = {"pista1.pcx", "pista2.pcx",
                                                                     "pista3.pcx"};

// The bands: FFX_BAND_COUNT of them, one track picture high each, stacked from row
// FFX_BAND_TOP, over columns FFX_BAND_LEFT to FFX_BAND_LEFT + FFX_TILE_WIDTH - 1.
inline constexpr int FFX_BAND_TOP = 120;
inline constexpr int FFX_BAND_COUNT = 9;
inline constexpr int FFX_BAND_LEFT = 10;

// The haze: the smoothing pass covers rows FFX_SMOOTH_TOP to FFX_SMOOTH_TOP +
// FFX_SMOOTH_HEIGHT - 1 and columns FFX_SMOOTH_LEFT to FFX_SMOOTH_LEFT + FFX_SMOOTH_WIDTH - 1,
// and reads one pixel further on every side. Where the background is black there, the haze
// shows through and builds up.
inline constexpr int FFX_SMOOTH_TOP = 10;
inline constexpr int FFX_SMOOTH_HEIGHT = 80;
inline constexpr int FFX_SMOOTH_LEFT = 180;
inline constexpr int FFX_SMOOTH_WIDTH = 120;

// The background picture, 320 x 240 pixels; black (0) is see-through.
extern std::uint32_t* background;
// The three track pictures, 300 x 12 pixels each.
extern std::uint32_t* tiles[FFX_TILE_COUNT];

// Allocates the image set and reads "fondo.pcx", "pista1.pcx", "pista2.pcx" and
// "pista3.pcx" from the working directory. 1 on success, 0 on failure.
int FFX_Init();

// Why the last FFX_Init failed, in words a person can act on, naming the file where one is
// at fault ("pista2.pcx: cannot open: No such file or directory", "fondo.pcx: 320 x 239, but
// exactly 320 x 240 is needed") or the memory that ran out; empty when it has not failed.
const char* FFX_GetInitError();

// Composes one frame into the 320 x 240 frame buffer and advances the frame counter.
void FFX_Render(std::uint32_t* frameBuffer);

// The frame counter: frames composed so far. Tools and tests may set it.
std::int32_t FFX_GetFrameCounter();
void FFX_SetFrameCounter(std::int32_t value);
