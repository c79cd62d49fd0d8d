// What the parts of the layer (windows, activation, queue, DirectDraw, GDI, the test seam)
// ask of one another; not for anyone else.
#pragma once

#include <cstdint>

#include "platform/backend.h"
#include "platform/layer/seam.h"

namespace plat::detail {

// ---- Windows (windows.cpp) ----

// True for a handle the layer handed out whose window is not destroyed. Handles come from
// outside, so they are compared as numbers before any is followed.
bool ValidWindow(HWND window);
// Calls the window's procedure at once; 0 for a handle that is no window.
LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Sends a message to every window, in creation order.
void SendToAll(UINT message, WPARAM wParam, LPARAM lParam);
// The window the back end shows while it exists; null before one and after it.
HWND BackendWindow();
// True for a window that exists and is shown.
bool Shown(HWND window);

// ---- Activation (activation.cpp) ----

// Makes `window` the active one of the active program; nothing when it already is.
void Activate(HWND window);
// Makes the program inactive; nothing when it already is.
void Deactivate();
// A window is being destroyed: it loses the activation and the focus.
void ForgetWindow(HWND window);
// The window that the back end's key input belongs to, or null.
HWND InputWindow();
// The default handling of SC_SCREENSAVE (false) or SC_MONITORPOWER (true) was reached.
void AllowScreenSaving(bool powerDown);

// ---- Queue (queue.cpp) ----

// Hands the back end's pending input to the layer (sent messages run at once).
void PumpInput();

// ---- DirectDraw (ddraw.cpp) ----

// The display mode set last; false (and 0 x 0) before any.
bool DisplayMode(int& width, int& height);

// ---- GDI (gdi.cpp) ----

// A device context over a surface's pixels, or null when none is left.
HDC OpenDc(std::uint8_t* pixels, int width, int height, int pitch);
void CloseDc(HDC dc);

// ---- Test seam (seam.cpp) ----

CallCounts& MutableCounts();
// A fault that the test seam asks a call at `point` to answer, or 0.
HRESULT FaultAt(FaultPoint point);
// Bytes from one surface row to the next for a surface `width` pixels wide.
int SurfacePitch(int width, int bytesPerPixel);

// Forget the state of one part of the layer.
void ResetWindows();
void ResetActivation();
void ResetQueue();
void ResetDirectDraw();
void ResetGdi();

}  // namespace plat::detail
