// The contract between the layer's common part (window messages, DirectDraw objects,
// GDI text) and a back end that owns the real window or stands in for it.
// Exactly one back end is linked into each executable; it defines TheBackend(). Each back
// end lives in a folder of platform/ with its own CMakeLists, and speaks the key codes and
// message-box kinds of platform/codes.h. platform/null/ is the smallest one.
//
// Threads and blocking. The program runs on one thread, and the layer calls its back end
// only from there. Three calls may block that thread: WaitEvents (until input is pending),
// ShowMessageBox (until the box is dismissed) and Present (while it waits for the display,
// to pace the frames); every other call returns at once. A back end whose platform has no
// thread for the program to block (a web page, whose one thread belongs to the browser)
// meets the three by suspending the program inside the call: it saves the program's stack,
// hands the thread back to the platform's event loop, and resumes the program where it
// stopped once the condition holds (the next event, the box's dismissal, the next display
// frame). The program cannot tell the two apart. Input that arrives meanwhile is kept by
// the back end and handed to QueueInput from inside PumpEvents or WaitEvents, never from
// the platform's own callbacks, so the layer's queue is only touched by the program's
// thread while the program runs.
//
// What the layer does, so that no back end has to. It checks every argument it hands on:
// OpenWindow is called once, with a positive size; SetMode only for 1 to 32767 pixels a
// side; Present only with pixels, a positive size and a pitch of at least a row; the text
// and caption of a message box are never null. It writes every message box on standard
// error as "caption: text" before it asks the back end to show it. And it alone turns input
// into window messages: a back end reports each event as its platform gives it (the same
// activation twice, a key while no window has the focus), and the layer drops what changes
// nothing.
#pragma once

#include <cstdint>
#include <string>

#include "platform/codes.h"
#include "platform/kit/options.h"
#include "platform/kit/saver.h"

namespace plat {

// Input as a back end sees it; the layer turns it into window messages.
enum class InputKind {
  KeyDown,       // key pressed or auto-repeated; key is a Windows virtual-key code
  KeyUp,         // key released
  Activated,     // the program became the active application
  Deactivated,   // another application became active, or the window was minimised/hidden
  CloseRequest,  // the user asked to close the window
  PointerOver,   // the pointer moved over the window
};

struct InputEvent {
  InputKind kind;
  std::uint32_t key = 0;  // virtual-key code, one of vk:: (KeyDown, KeyUp)
  bool repeat = false;    // KeyDown: an auto-repeat of a key already down
  char text = 0;          // KeyDown: the character the key types, 0 if none
};

class Backend {
 public:
  virtual ~Backend() = default;

  // How the person starting the program asked to see it (the whole screen or a window, the
  // scaling and the sampling), told once before any other call. A back end that shows no
  // screen, or only one way, keeps the default and need not take it.
  virtual void Configure(const StartOptions& /*options*/) {}

  // Where the command line starts the program as a screen saver, told after Configure: the
  // back end draws into `target` and hands on no input but requests to end. Returns one
  // line naming what cannot be used (a window that is not there), or an empty one.
  virtual std::string StartSaver(const SaverTarget& target) {
    return "ffxdemo: '" + target.named + "': this build shows no screen to be a screen saver on";
  }

  // Size of the desktop in pixels; 0 x 0 where there is no display.
  virtual void DesktopSize(int& width, int& height) = 0;
  // Creates and shows the program's window at the given size; false on failure.
  virtual bool OpenWindow(int width, int height) = 0;
  // Takes (or gives back) the whole screen for the window.
  virtual void SetFullscreen(bool on) = 0;
  // Accepts a display mode of 32-bit pixels that the back end can show; false for one it
  // cannot.
  virtual bool SetMode(int width, int height) = 0;
  // Hands every pending input event to QueueInput; never blocks.
  virtual void PumpEvents() = 0;
  // Blocks (or suspends the program) until input is pending, then hands it to QueueInput.
  virtual void WaitEvents() = 0;
  // Shows a frame of 32-bit 0x00RRGGBB pixels, rows `pitch` bytes apart. May block (or
  // suspend the program) until the display can take the next frame.
  virtual void Present(const std::uint8_t* pixels, int width, int height, int pitch) = 0;
  // Shows a message box and returns once it has been dismissed: blocks (or suspends the
  // program) meanwhile.
  virtual void ShowMessageBox(const char* text, const char* caption, MessageBoxKind kind,
                              bool hasOwner) = 0;
  // Millisecond clock, wrapping at 2^32.
  virtual std::uint32_t Milliseconds() = 0;
  // Shows or hides the pointer over the window.
  virtual void ShowPointer(bool visible) = 0;
  // Keeps the screen saver and display power-down off (true) or allows them (false).
  virtual void InhibitScreenSaver(bool inhibit) = 0;
};

// The linked back end.
Backend& TheBackend();

// Provided by the layer: queues one input event as window messages.
void QueueInput(const InputEvent& event);

// Provided by the layer: the frame presented last, the front buffer of the flip chain, which
// holds what Present was handed until the next flip (unless the program draws on its primary
// surface itself), so a back end that redraws or saves it later needs no copy of its own;
// false before the first.
bool ShownFrame(const std::uint8_t*& pixels, int& width, int& height, int& pitch);

}  // namespace plat
