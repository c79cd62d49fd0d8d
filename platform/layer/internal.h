// Shared between the parts of the layer (messages, DirectDraw, GDI); not for anyone else.
#pragma once

#include <cstdint>

#include "platform/backend.h"
#include "platform/layer/layer.h"

// A device context: where TextOutA draws and with which settings. The layer hands out
// one for each surface whose GetDC succeeded, until ReleaseDC.
struct HDC__ {
  bool inUse;            // handed out and not yet released
  std::uint8_t* pixels;  // top row of the surface, 32-bit 0x00RRGGBB pixels
  int width;             // surface width in pixels
  int height;            // surface height in pixels
  int pitch;             // bytes from one row to the next
  int bkMode;            // TRANSPARENT or OPAQUE
  COLORREF textColor;    // colour of glyph pixels, 0x00BBGGRR
  COLORREF bkColor;      // colour of the cell behind the glyphs in OPAQUE mode
};

namespace plat::detail {

// The counters the surface calls keep.
CallCounts& MutableCounts();

// A fault that the back end asks a call at `point` to answer, or 0.
HRESULT FaultAt(FaultPoint point);

// Sends a message to every window, at once.
void SendToAllWindows(UINT message, WPARAM wParam, LPARAM lParam);

// Hands the back end's pending input to the layer (sent messages run at once).
void PumpInput();

// The size GetSystemMetrics reports once a display mode has been set (0 x 0: none).
void SetScreenMode(int width, int height);

// Device contexts of surfaces: null when none is left.
HDC OpenDc(std::uint8_t* pixels, int width, int height, int pitch);
void CloseDc(HDC dc);
bool DcInUse(HDC dc);

// Forget the state of one part of the layer.
void ResetMessages();
void ResetDirectDraw();
void ResetGdi();

}  // namespace plat::detail
