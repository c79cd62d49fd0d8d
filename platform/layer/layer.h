// What the layer shows its back ends and the tests, beyond the Windows calls themselves:
// counters of the surface calls, the program's window, and control over surface loss.
// The program never includes this header.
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

// Forgets every window, class, message, surface and counter.
void ResetLayer();

}  // namespace plat
