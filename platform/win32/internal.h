// Shared between the parts of the Windows layer (our DirectDraw object, our surfaces, the
// real display under them); not for anyone else.
#pragma once

#include <ddraw.h>
#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/chain_rules.h"
#include "platform/kit/options.h"
#include "platform/kit/saver.h"
#include "platform/kit/scale.h"

namespace plat::win32 {

// Every surface of ours holds 32-bit 0x00RRGGBB pixels, and the desktop must show those.
using emulated::DescribePixels;
using emulated::kBitsPerPixel;
using emulated::kBlueMask;
using emulated::kBytesPerPixel;
using emulated::kGreenMask;
using emulated::kRedMask;
using emulated::QueryOne;

// The desktop's own mode, as the real display reports it.
struct DesktopMode {
  int width = 0;  // in pixels
  int height = 0;
  bool rgb32 = false;  // 32 bits a pixel, laid out as our surfaces are
  DWORD refreshHz = 0;
};

// How the frames are shown, as the command line asked (start.cpp); before WinMain.
void ScreenConfigure(const StartOptions& options);
// The program's version, as --version prints it.
const char* Version();
// Text of ours in UTF-8, as standard output and error get it.
std::string Utf8(const std::wstring& text);

// The real display (present.cpp): the system's DirectDraw in exclusive mode at the desktop's
// own mode, or the program's window, whose client area each frame is scaled into. Results
// are the real calls' own.
HRESULT ScreenOpen();
HRESULT ScreenSetCooperativeLevel(HWND window, DWORD flags);
HRESULT ScreenDesktopMode(DesktopMode& mode);
// Makes the real flip chain at the desktop's size for a chain of ours of the mode's size, or
// shows the window, as the frames are shown now.
HRESULT ScreenCreateChain(int modeWidth, int modeHeight);
// Shows a picture of ours as the presentation says: on the whole screen, scaled into the
// real back buffer and flipped, or in the window's client area.
HRESULT ScreenPresent(const std::uint8_t* pixels, int width, int height, int pitch);
// Shows the last picture again (the window was uncovered or resized).
void ScreenRepaint();
// Waits after a flip of ours for as long as the pacing rule asks.
void ScreenPace();
// True while the real chain is lost (the screen was taken away); never in a window.
bool ScreenLost();
HRESULT ScreenRestore();
HRESULT ScreenTestCooperativeLevel();
HRESULT ScreenMonitorFrequency(DWORD* hertz);
HRESULT ScreenWaitForVerticalBlank(DWORD flags, HANDLE event);
// Between the whole screen and the window (Alt+Enter): the real chain let go and the normal
// level taken, or the exclusive level and a new chain taken.
bool ScreenWindowed();
void ScreenLeaveFullScreen();
HRESULT ScreenEnterFullScreen();
// The emulated mode's size, once a chain was made for it; false before.
bool ScreenModeSize(int& width, int& height);
// Saves the picture shown last, as composed and as shown (F12).
void ScreenSaveShot();

// The program's window as the layer shows it (window.cpp): under a procedure of ours that
// takes the layer's keys (Alt+Enter, F12) before the program's own procedure sees them.
void WindowAdopt(HWND window);
// The program made a chain for a mode: the window is shown as the shown state says (the
// first time: on the whole screen, or in a window as the person asked), and a window made for
// another mode is placed for this one.
void WindowShowMode(int modeWidth, int modeHeight, bool windowed);

// The screen saver (saver.cpp). SaverStart, before WinMain, does what the system's start as
// a saver asks: the settings dialog (an exit code), or the options and show command of /s
// and /p (-1: go on); `error` gets the line of an argument that cannot be used. The rest
// are hooks of the window's: the program's window adopted (a preview's becomes a child of
// the preview's window), a preview placed over its parent's client area (true where it is
// one), and the input a saver takes (true where the message is the saver's alone).
int SaverStart(const SaverTarget& target, StartOptions& options, int& showCommand,
               std::string& error);
void SaverAdopt(HWND window, WNDPROC programProc);
bool SaverPlacePreview();
bool SaverMessage(HWND window, UINT message, WPARAM wParam);

// Saving pictures (shot.cpp), off the frame's path: the frame is copied, then a thread of
// their own writes it and the frame as shown on an output of outputWidth x outputHeight as
// PNG files in the user's Pictures folder. ShotStart makes the thread and ShotPrepare the
// copies' room for the mode, both before the display makes any flip chain.
void ShotStart();
void ShotPrepare(int modeWidth, int modeHeight);
void ShotSave(const ScaleSource& frame, int outputWidth, int outputHeight,
              const Presentation& presentation);
// The notice's text (platform/kit/shot.h) of the save that ended last, once: false where
// none ended since the last call.
bool ShotTakeNotice(std::string& text);
// For the tests: while held, a save waits before anything is written; how many are under
// way; the files of the last one written.
void ShotHold(bool hold);
long ShotsPending();
void ShotLastFiles(std::wstring& frame, std::wstring& shown);

// Our flip chain (surface.cpp): a primary surface and one back buffer in memory of ours.
HRESULT CreateChain(int width, int height, LPDIRECTDRAWSURFACE7* primary);
bool ChainExists();
bool ChainSizeIs(int width, int height);
// Marks both surfaces lost, as a change of the mode they were made for does.
void LoseChain();
// Restores both surfaces, and the real chain under them if it was lost.
HRESULT RestoreChain();

}  // namespace plat::win32
