// The layer's test seam: what tests, benchmarks, fuzz targets and the capture tool read and
// steer in the layer beyond the Windows calls themselves. Counters of the surface calls,
// the program's window, the queue and the box being shown; surface loss, faults on demand
// and the surfaces' pitch. Neither the program nor any back end includes this header: a
// back end gets what it needs from the layer through platform/backend.h alone.
#pragma once

#include "platform/platform.h"

namespace plat {

// Calls made on the surfaces since the process started (or since ResetLayer).
struct CallCounts {
  int locks = 0;          // Lock calls
  int locksGranted = 0;   // Lock calls that answered DD_OK
  int unlocks = 0;        // Unlock calls
  int getDCs = 0;         // GetDC calls
  int getDCsGranted = 0;  // GetDC calls that answered DD_OK
  int releaseDCs = 0;     // ReleaseDC calls
  int flips = 0;          // Flip calls, those answering DDERR_WASSTILLDRAWING included
  int presents = 0;       // flips that exchanged the buffers and showed the new front
  int textOuts = 0;       // TextOutA calls that drew on a surface
};
const CallCounts& Counts();

// The first window the program created that still exists; null if none.
HWND MainWindow();

// True when a posted message or a quit request waits in the queue.
bool MessagePending();

// The owner passed to the MessageBoxA that is being shown; null outside one.
HWND MessageBoxOwner();
// The style passed to the MessageBoxA that is being shown; 0 outside one.
UINT MessageBoxStyle();

// Marks every surface lost, as a mode change by another program would.
void LoseSurfaces();

// True while the window refuses the screen saver or the display's power-down.
bool ScreenSaverRefused();

// Places where a call can be made to fail on demand.
enum class FaultPoint {
  RegisterClass,
  CreateWindow,
  DirectDrawCreate,
  SetCooperativeLevel,
  SetDisplayMode,
  CreateSurface,
  GetAttachedSurface,
  Lock,
  GetDC,
  Flip,
};

// Asked by the call at `point` each time it runs, after its arguments have been checked:
// a result other than 0 is answered instead of doing the call's work (for RegisterClass and
// CreateWindow, any such result is a failure).
using FaultHook = HRESULT (*)(FaultPoint point);
// Null (as at start) makes no call fail.
void SetFaultHook(FaultHook hook);

// Bytes from one row of a surface to the next, for surfaces made from now on; the layer
// takes at least a row and rounds up to whole pixels.
using PitchRule = int (*)(int width, int bytesPerPixel);
// Null (as at start) gives rows with no gap between them.
void SetPitchRule(PitchRule rule);

// Forgets every window, class, message, surface and counter; the hooks stay.
void ResetLayer();

}  // namespace plat
