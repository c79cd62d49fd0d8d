// Shared between the parts of the SDL2 back end (its window, its presenting, its keys, the
// back end's table of operations); not for anyone else.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/backend.h"
#include "platform/kit/present.h"
#include "platform/kit/scale.h"
#include "platform/sdl2/translate.h"

namespace plat::sdl2 {

constexpr int kBytesPerPixel = 4;  // presented frames are 32-bit 0x00RRGGBB

// SDL's video, started on first need (sdl2_backend.cpp); false where there is no display,
// once that was said on standard error.
bool StartVideo();
// Says on standard error that the display refused `what`, with SDL's reason.
void ReportNoWindow(const char* what);

// The window (window.cpp): made once, on the whole screen or as a window of the desktop's as
// the kit's shown state says, switched by the person's keys and the program's exclusive mode,
// and back where it was.
void WindowConfigure(bool windowed);
bool WindowOpen(int width, int height);
SDL_Window* TheWindow();
SDL_Renderer* TheRenderer();
void WindowSetExclusive(bool on);
// The program set a mode of this size: a window made for another goes where one for it does.
void WindowNewMode(int modeWidth, int modeHeight);
// Alt+Enter and F11, carried out by the next WindowSettle.
void WindowSwitch();
// True while the window's own steps are under way: what is drawn then is black, as the
// output's size is not known yet.
bool WindowSettling();
// What the system did to the window, told to the shown state. True when the event is the back
// end's own doing, and not the person's: an activation while the window is switching, which is
// reported once the switch has settled as it is then.
bool WindowTakesEvent(const SDL_Event& event, const SdlMeaning& meaning);
// Called once the system's pending events are handled: switches, settles a switch, and redraws at
// its end.
// True when it reported the activation held meanwhile.
bool WindowSettle();
// How long a wait for the system's next event may last: -1 for as long as it takes, unless a
// switch is settling.
int WindowWaitMs();
// A screen saver's own news: the program active from the start, and the foreign window's new
// size or end. True when it reported input.
bool WindowPumpSaver();

// Presenting (present.cpp): the frame as a texture of the mode's size, drawn onto the output by
// the kit's presentation rule, at the screen's pace.
void PresentConfigure(const Presentation& presentation);
const Presentation& ThePresentation();
bool PresentSetMode(int width, int height);
// Makes the texture for a renderer just made.
void PresentStart();
// Lets the textures go before their renderer does: destroyed, or forgotten where the
// renderer's end takes them.
void PresentRelease(bool destroy);
void PresentFrame(const std::uint8_t* pixels, int width, int height, int pitch);
// Draws the latest frame (or black) on the output as it is now, and presents.
void Redraw();
// The window went to another display, or its display to another mode: its pace is found again.
void PresentNewDisplay();
// The frame presented last, as the layer holds it; false where there is none of the mode's size.
bool PresentShownSource(ScaleSource& source);

// The platform's own keys (keys.cpp). True when the key event is the platform's, done or
// kept from the program.
bool KeysTake(const SDL_Event& event, const SdlMeaning& meaning);
// F12's notice over an output of width x height whose frame is shown in `picture`, from the
// redraw after its save ended.
void KeysDrawNotice(int width, int height, const Rect& picture);

}  // namespace plat::sdl2
