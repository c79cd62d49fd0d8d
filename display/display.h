// The display: exclusive full-screen mode and flip chain, transfer of the frame buffer
// into the back buffer (with the 8-bit indexed path), the frame-rate readout and the flip.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Entries of the palette of the indexed mode.
inline constexpr int DDRAW_PALETTE_SIZE = 256;
// Bytes of the readout text buffer, terminator included.
inline constexpr int DDRAW_READOUT_BYTES = 32;

// Takes the screen for `window`: DirectDraw object, exclusive full-screen control, the
// display mode, a flip chain with one back buffer; starts the frame-rate measurement.
// On failure shows the failing step's message box (owned by `window`) and returns 0.
int DDRAW_Init(std::int32_t width, std::int32_t height, std::int32_t bpp, HWND window);

// Copies the frame buffer into the back buffer, row by row at the surface's pitch.
void DDRAW_CopyFrame();

// Pitch of the back buffer in bytes from a lock of its own, or 0 when the lock fails.
std::int32_t DDRAW_GetPitch();

// Locks the back buffer and returns the address of its top row; null when the lock fails.
void* DDRAW_Lock();

// Unlocks the back buffer.
HRESULT DDRAW_Unlock();

// Copies 256 entries from `table` into the palette, or fills it with the grey ramp
// 0xFF000000 + i * 0x010101 when `table` is null.
void DDRAW_SetPalette(const std::uint32_t* table);

// Expands SCREEN_WIDTH x SCREEN_HEIGHT palette indices into 32-bit pixels.
void DDRAW_ExpandIndexed(std::uint32_t* destination, const std::uint8_t* source);

// Counts the frame, draws the readout while it is on, and flips the chain. Returns the
// answer of the last flip call.
HRESULT DDRAW_Flip();

// Switches the frame-rate readout on or off.
void DDRAW_ToggleFps();

// The text of the latest readout drawn, "" before the first; for tests and tools.
const char* DDRAW_LastReadout();
