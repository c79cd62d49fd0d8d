// The back end without a screen that tests, benchmarks, fuzz targets and the capture tool
// run the program on: the contract (platform/backend.h) and nothing else. It keeps what the
// layer told it, answers with the desktop size and the clock that were set, and hands what
// a keyboard and a screen would take part in (each look at the input, each wait for it,
// each frame, each message box) to the driver linked beside it: the controls of
// controls.h.
#pragma once

#include <cstdint>

#include "platform/backend.h"

namespace plat::headless {

inline constexpr int kDefaultDesktopWidth = 1920;
inline constexpr int kDefaultDesktopHeight = 1080;
// The largest side of a mode the back end shows.
inline constexpr int kMaxModeSide = 8192;

// What the back end answers, and what it was told last.
struct Screen {
  int desktopWidth = kDefaultDesktopWidth;  // what DesktopSize answers
  int desktopHeight = kDefaultDesktopHeight;
  std::uint32_t clock = 0;  // what Milliseconds answers
  bool windowOpen = false;  // OpenWindow was called
  bool fullscreen = false;  // the last SetFullscreen
  int modeWidth = 0;        // the last mode accepted; 0 x 0 before any
  int modeHeight = 0;
  bool pointerVisible = true;         // the last ShowPointer
  bool screenSaverInhibited = false;  // the last InhibitScreenSaver
};
Screen& TheScreen();

// ---- Provided by the driver ----

// At PumpEvents: hands the input that is due to QueueInput.
void DriverLook();
// At WaitEvents: hands input to QueueInput before it returns, or ends the run (nothing
// else ever will: no time passes without the program).
void DriverWait();
// At SetMode, for a mode of at most kMaxModeSide a side: true when it can be shown.
bool DriverCanShow(int width, int height);
// At Present: the frame, as the contract hands it over.
void DriverPresent(const std::uint8_t* pixels, int width, int height, int pitch);
// At ShowMessageBox: the box is dismissed when this returns.
void DriverMessageBox(const char* text, const char* caption, MessageBoxKind kind, bool hasOwner);

}  // namespace plat::headless
