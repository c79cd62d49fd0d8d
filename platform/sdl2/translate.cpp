/*
 * Turns one SDL event into an SdlMeaning by its type, keeping no state between calls. Key events
 * go through KeyMeaning, which picks out the platform's keys first and then joins a press with the
 * text event behind it; window events go through WindowMeaning. Pointer motion and quit are
 * reported directly, and other types give a default meaning, which asks for nothing. Nothing is
 * removed from the queue here: takesNext tells the caller that `next` is used up.
 */
#include "platform/sdl2/translate.h"

#include "platform/sdl2/keymap.h"

namespace plat {
namespace {

SdlMeaning Reports(InputKind kind) {
  SdlMeaning meaning;
  meaning.reports = true;
  meaning.input.kind = kind;
  return meaning;
}

// KMOD_ALT covers the left and the right Alt, so AltGr counts as well.
PlatformKey PlatformKeyOf(const SDL_Keysym& key) {
  return PlatformKeyOfPress(VirtualKeyOf(key.sym, key.scancode), (key.mod & KMOD_ALT) != 0);
}

SdlMeaning KeyMeaning(const SDL_KeyboardEvent& key, const SDL_Event* next) {
  if (key.type == SDL_KEYDOWN) {
    SdlMeaning meaning;
    meaning.platformKey = PlatformKeyOf(key.keysym);
    if (meaning.platformKey != PlatformKey::kNone) {
      meaning.input.repeat = key.repeat != 0;
      return meaning;
    }
  }
  SdlMeaning meaning = Reports(key.type == SDL_KEYDOWN ? InputKind::KeyDown : InputKind::KeyUp);
  meaning.input.key = VirtualKeyOf(key.keysym.sym, key.keysym.scancode);
  if (key.type == SDL_KEYDOWN) {
    meaning.input.repeat = key.repeat != 0;
    // A control character comes from the key itself and wins: Return types '\r', and a text event
    // behind it is not taken.
    meaning.input.text = ControlCharOf(key.keysym.sym);
    if (meaning.input.text == 0 && next != nullptr && next->type == SDL_TEXTINPUT) {
      meaning.takesNext = true;
      meaning.input.text = CharOfText(next->text.text);
    }
  }
  // A key without a virtual-key code is no input for the program.
  meaning.reports = meaning.input.key != 0;
  // takesNext stays set even when the key is not reported, so its text goes with it.
  return meaning;
}

SdlMeaning WindowMeaning(const SDL_WindowEvent& window) {
  SdlMeaning meaning;
  switch (window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      return Reports(InputKind::Activated);
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      return Reports(InputKind::Deactivated);
    case SDL_WINDOWEVENT_ENTER:
      return Reports(InputKind::PointerOver);
    case SDL_WINDOWEVENT_CLOSE:
      return Reports(InputKind::CloseRequest);
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // The picture must stay on screen while the program draws no frames.
      meaning.redraws = true;
      return meaning;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
      meaning.changesDisplay = true;
      return meaning;
    default:
      return meaning;
  }
}

}  // namespace

SdlMeaning MeaningOf(const SDL_Event& event, const SDL_Event* next) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return KeyMeaning(event.key, next);
    case SDL_MOUSEMOTION:
      return Reports(InputKind::PointerOver);
    case SDL_QUIT:
      return Reports(InputKind::CloseRequest);
    case SDL_WINDOWEVENT:
      return WindowMeaning(event.window);
    default:
      return SdlMeaning{};
  }
}

}  // namespace plat
