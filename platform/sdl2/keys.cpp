// The platform's own keys, taken before the program's queue: Alt+Enter and F11 switch between
// the window and the whole screen, F12 saves the frame shown last as composed and as shown and
// says a moment later over the output how that went.
#include <bitset>
#include <cstring>
#include <ctime>

#include "platform/sdl2/internal.h"
#include "platform/sdl2/notice.h"
#include "platform/sdl2/shot.h"

namespace plat::sdl2 {
namespace {

struct KeysState {
  std::bitset<SDL_NUM_SCANCODES> taken;  // keys whose press the platform took, until released
  ShotSaver saver;                       // F12's pictures, written by a thread of their own
  SdlNotice notice;                      // how the last of them went, over the output a moment
};

KeysState state;

// F12: the frame shown last, as composed and as shown, handed to the saver's thread.
void SavePicture() {
  ShotRequest request;
  ScaleSource shown;
  if (PresentShownSource(shown)) {
    request.frame.resize(static_cast<std::size_t>(shown.width) * shown.height);
    for (int row = 0; row < shown.height; ++row) {
      std::memcpy(request.frame.data() + static_cast<std::size_t>(row) * shown.width,
                  shown.pixels + static_cast<std::ptrdiff_t>(row) * shown.pitch,
                  static_cast<std::size_t>(shown.width) * kBytesPerPixel);
    }
    request.width = shown.width;
    request.height = shown.height;
  }
  SDL_GetRendererOutputSize(TheRenderer(), &request.outputWidth, &request.outputHeight);
  request.presentation = ThePresentation();
  const std::time_t now = std::time(nullptr);
  localtime_r(&now, &request.when);
  state.saver.Save(std::move(request));
}

void RunPlatformKey(PlatformKey key) {
  if (TheRenderer() == nullptr) return;
  if (key == PlatformKey::kSwitchScreen) WindowSwitch();
  if (key == PlatformKey::kSavePicture) SavePicture();
}

}  // namespace

// A platform key's press is the platform's, and so are its repeats and its release, even once
// the modifier that made it one has been let go.
bool KeysTake(const SDL_Event& event, const SdlMeaning& meaning) {
  if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return false;
  const std::size_t scancode = event.key.keysym.scancode;
  const bool known = scancode < state.taken.size();
  if (meaning.platformKey != PlatformKey::kNone) {
    if (known) state.taken.set(scancode);
    if (!meaning.input.repeat) RunPlatformKey(meaning.platformKey);
    return true;
  }
  if (known && state.taken.test(scancode)) {
    if (event.type == SDL_KEYUP) state.taken.reset(scancode);
    return true;
  }
  return false;
}

void KeysDrawNotice(int width, int height, const Rect& picture) {
  ShotOutcome outcome;
  if (state.saver.TakeOutcome(outcome))
    state.notice.Show(ShotNoticeText(outcome), SDL_GetTicks64());
  state.notice.Draw(TheRenderer(), width, height, picture, SDL_GetTicks64());
}

}  // namespace plat::sdl2
