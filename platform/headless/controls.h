// The controls that run the program on the headless back end, for the tests, benchmarks,
// fuzz targets and the capture tool: the desktop and the surfaces' layout, the clock, a
// script of input, faults on demand, and records of what the program showed. A library of
// test support, not a back end: it speaks Win32 and drives the back end (headless.h) and
// the layer's test seam. Everything here runs on the program's one thread.
//
// Flip numbers count presented frames: "flip n" is the moment the n-th flip has been
// shown (flip 0 is the start, before any frame).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/layer/seam.h"
#include "platform/platform.h"

namespace headless {

inline constexpr int kDefaultDesktopWidth = plat::headless::kDefaultDesktopWidth;
inline constexpr int kDefaultDesktopHeight = plat::headless::kDefaultDesktopHeight;
// By default a surface row is followed by this many bytes before the next row starts.
inline constexpr int kDefaultPitchPadding = 64;
// Refresh rate that SetClockPerFlip follows.
inline constexpr int kRefreshHz = 60;

// ---- Desktop and surfaces ----

void SetDesktopSize(int width, int height);
// Pitch in bytes of surfaces made from now on; 0 restores the default (row bytes plus
// kDefaultPitchPadding). A pitch smaller than a row is taken as the row size, and the
// layer rounds it up to whole pixels.
void SetPitch(int bytes);
// Decides which display modes can be shown; null restores the default (every mode of 1 to
// plat::headless::kMaxModeSide pixels each way).
void SetModeFilter(std::function<bool(int width, int height)> canShow);

// State the layer asked of the back end.
bool WindowOpen();
bool Fullscreen();
void CurrentMode(int& width, int& height);  // zeros before any mode
bool PointerVisible();
bool ScreenSaverInhibited();

// ---- Clock (GetTickCount) ----

void SetClock(std::uint32_t milliseconds);
void AdvanceClock(std::uint32_t milliseconds);
std::uint32_t Clock();
// While on, the clock reads start + floor(n * 1000 / kRefreshHz) after the n-th flip
// counted from the call that turned it on (start: the clock at that moment).
void SetClockPerFlip(bool on);

// ---- Script of input ----
// Input events become window messages as the layer makes them (keys are posted,
// activation is sent); messages are posted to the main window as they are.
// Entries for a flip are delivered, in the order given, at the first look at the queue
// after that flip; entries for a wait are delivered one at a time, each when the program
// waits for a message with nothing queued.

void InputAtFlip(int flip, const plat::InputEvent& event);
void PostAtFlip(int flip, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
void InputOnWait(const plat::InputEvent& event);
void PostOnWait(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// Called at the end of every look at the input (each PeekMessageA, GetMessageA and
// WaitMessage makes one), after the script's due entries have been delivered. It may
// queue input or post messages, which that same look then finds. Null removes it.
void SetPumpCallback(std::function<void()> callback);

// Called when the program waits and the script has nothing left for it. If the
// handler returns and still nothing is queued, the run is aborted. The default handler
// prints a message to standard error and aborts. Null restores the default.
void SetStarvedHandler(void (*handler)());

// ---- Faults ----
// A fault makes the call at `point` answer `result` instead of doing its work.
// For RegisterClass and CreateWindow any non-zero result means failure.

void FailOnce(plat::FaultPoint point, HRESULT result = DDERR_GENERIC);
void FailTimes(plat::FaultPoint point, int times, HRESULT result = DDERR_GENERIC);
// Every call after the flip-th frame has been shown fails.
void FailFromFlip(plat::FaultPoint point, int flip, HRESULT result = DDERR_GENERIC);
// The next `times` Flip calls answer DDERR_WASSTILLDRAWING.
void FlipStillDrawing(int times);
// Every surface is lost now, or once the flip-th frame has been shown.
void LoseSurfaces();
void LoseSurfacesAtFlip(int flip);
void ClearFaults();

// ---- Records ----

struct MessageBoxRecord {
  HWND owner;
  std::string text;
  std::string caption;
  UINT style;
};
const std::vector<MessageBoxRecord>& MessageBoxes();

// One presented frame, 0x00RRGGBB pixels in rows of `width` with no gap.
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  std::uint32_t At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

// Frames shown so far.
int Presents();
// The frame shown last; empty (0 x 0) before the first.
const Frame& LastFrame();
// While on, every presented frame is kept (off by default: only the last one is).
void RecordFrames(bool on);
const std::vector<Frame>& Frames();
// Called for every presented frame with the front surface as it is (rows `pitch` bytes
// apart) and the frame's number, counted from 1. Null removes it.
using PresentCallback =
    std::function<void(const std::uint32_t* pixels, int width, int height, int pitch, int number)>;
void SetPresentCallback(PresentCallback callback);

// Writes a frame as a PNG file. False with the reason in *error when it cannot.
bool SaveFramePng(const Frame& frame, const std::string& path, std::string* error);

// Surface calls counted by the layer.
const plat::CallCounts& Counts();

// Puts the back end and the layer back as they were at process start.
void Reset();

}  // namespace headless
