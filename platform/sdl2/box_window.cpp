#include "platform/sdl2/box_window.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/kit/boxart.h"

namespace plat {
namespace {

// The box is drawn at one screen pixel a pixel up to this screen height, and one whole
// number larger for each further such height, so that its text stays readable.
constexpr int kScreenRowsPerScale = 720;

bool IsDismissKey(SDL_Keycode key) {
  return key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE || key == SDLK_ESCAPE;
}

// Events that are input: while the box is up, all of it is the box's.
bool IsInput(Uint32 type) {
  return (type >= SDL_KEYDOWN && type < SDL_JOYAXISMOTION) || type == SDL_FINGERDOWN ||
         type == SDL_FINGERUP || type == SDL_FINGERMOTION;
}

// The window an event is about, 0 for none; for input, only the kinds that the program
// hears of (keys and their text, the pointer) name one here, so the rest goes with the box.
Uint32 WindowOf(const SDL_Event& event) {
  switch (event.type) {
    case SDL_WINDOWEVENT:
      return event.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return event.key.windowID;
    case SDL_TEXTINPUT:
      return event.text.windowID;
    case SDL_MOUSEMOTION:
      return event.motion.windowID;
    default:
      return 0;
  }
}

class BoxWindow {
 public:
  BoxWindow(const char* text, const char* caption, SDL_Window* program);
  ~BoxWindow();
  BoxWindow(const BoxWindow&) = delete;
  BoxWindow& operator=(const BoxWindow&) = delete;

  bool Open(const char* caption, SDL_Window* owner);
  // Handles one event; true once it has dismissed the box. Events that are not the box's
  // are added to `kept`.
  bool Handle(const SDL_Event& event, std::vector<SDL_Event>& kept);
  // Closes the window, then takes every event left in SDL's queue: the box's are dropped,
  // the others added to `kept`.
  void Close(std::vector<SDL_Event>& kept);

 private:
  void Paint();
  bool OnButton(int windowX, int windowY) const;
  // While the box is up: input for any window, and what its own window says.
  bool IsMine(const SDL_Event& event) const;
  // Once its window is gone: what was said to or by that window, or to none.
  bool WasMine(const SDL_Event& event) const;

  SDL_Window* window_ = nullptr;  // the box's window, once open
  Uint32 id_ = 0;                 // its SDL window id
  int display_ = 0;               // the display it is shown on
  int scale_ = 1;                 // screen pixels along one side of one of the picture's pixels
  BoxLayout layout_;              // where the parts of the box go
  std::vector<std::uint32_t> picture_;            // the box, drawn at scale 1
  SDL_Scancode armedKey_ = SDL_SCANCODE_UNKNOWN;  // a dismissing key is down: its release ends
  bool mouseHeld_ = false;   // the left button went down on OK and is still down
  bool buttonDown_ = false;  // OK is drawn pushed in
};

BoxWindow::BoxWindow(const char* text, const char* caption, SDL_Window* program) {
  if (program != nullptr) display_ = std::max(0, SDL_GetWindowDisplayIndex(program));
  SDL_Rect screen{0, 0, 0, 0};
  if (SDL_GetDisplayBounds(display_, &screen) != 0) screen = SDL_Rect{0, 0, 0, 0};
  scale_ = std::max(1, screen.h / kScreenRowsPerScale);
  layout_ = LayOutBox(text, caption, screen.w / scale_, screen.h / scale_);
  picture_.assign(static_cast<std::size_t>(layout_.width) * layout_.height, 0);
}

BoxWindow::~BoxWindow() {
  if (window_ != nullptr) SDL_DestroyWindow(window_);
}

void BoxWindow::Close(std::vector<SDL_Event>& kept) {
  SDL_DestroyWindow(window_);
  window_ = nullptr;
  // Input that arrives from now on may already be meant for the program's window.
  SDL_PumpEvents();
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
    if (!WasMine(event)) kept.push_back(event);
  }
}

bool BoxWindow::Open(const char* caption, SDL_Window* owner) {
  // Kept above the others by a window manager that heeds it; without one, the window
  // mapped last is on top, and it is raised once more when shown.
  window_ = SDL_CreateWindow(caption, SDL_WINDOWPOS_CENTERED_DISPLAY(display_),
                             SDL_WINDOWPOS_CENTERED_DISPLAY(display_), layout_.width * scale_,
                             layout_.height * scale_, SDL_WINDOW_HIDDEN | SDL_WINDOW_ALWAYS_ON_TOP);
  if (window_ == nullptr) return false;
  id_ = SDL_GetWindowID(window_);
  if (owner != nullptr) SDL_SetWindowModalFor(window_, owner);
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
  // Without a window manager nobody else gives it the keyboard.
  SDL_SetWindowInputFocus(window_);
  Paint();
  return true;
}

void BoxWindow::Paint() {
  DrawBox(layout_, buttonDown_, picture_.data(), layout_.width);
  SDL_Surface* target = SDL_GetWindowSurface(window_);
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
      picture_.data(), layout_.width, layout_.height, 32,
      layout_.width * static_cast<int>(sizeof(std::uint32_t)), SDL_PIXELFORMAT_RGB888);
  if (target != nullptr && source != nullptr) {
    SDL_Rect whole{0, 0, layout_.width * scale_, layout_.height * scale_};
    SDL_BlitScaled(source, nullptr, target, &whole);
    SDL_UpdateWindowSurface(window_);
  }
  if (source != nullptr) SDL_FreeSurface(source);
}

bool BoxWindow::OnButton(int windowX, int windowY) const {
  return layout_.button.Contains(windowX / scale_, windowY / scale_);
}

bool BoxWindow::IsMine(const SDL_Event& event) const {
  return IsInput(event.type) || (event.type == SDL_WINDOWEVENT && event.window.windowID == id_);
}

bool BoxWindow::WasMine(const SDL_Event& event) const {
  const Uint32 window = WindowOf(event);
  return window == id_ || (window == 0 && IsInput(event.type));
}

bool BoxWindow::Handle(const SDL_Event& event, std::vector<SDL_Event>& kept) {
  const bool wasDown = buttonDown_;
  bool dismissed = false;
  switch (event.type) {
    case SDL_KEYDOWN:
      // Dismissed on the key's release, so that no half of the key press is left over
      // for the window that has the keyboard next.
      if (event.key.repeat == 0 && IsDismissKey(event.key.keysym.sym)) {
        armedKey_ = event.key.keysym.scancode;
        buttonDown_ = true;
      }
      break;
    case SDL_KEYUP:
      dismissed = armedKey_ != SDL_SCANCODE_UNKNOWN && event.key.keysym.scancode == armedKey_;
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.windowID == id_ && event.button.button == SDL_BUTTON_LEFT &&
          OnButton(event.button.x, event.button.y)) {
        mouseHeld_ = true;
        buttonDown_ = true;
      }
      break;
    case SDL_MOUSEMOTION:
      if (mouseHeld_) {
        buttonDown_ = event.motion.windowID == id_ && OnButton(event.motion.x, event.motion.y);
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (mouseHeld_ && event.button.button == SDL_BUTTON_LEFT) {
        mouseHeld_ = false;
        dismissed = event.button.windowID == id_ && OnButton(event.button.x, event.button.y);
        buttonDown_ = armedKey_ != SDL_SCANCODE_UNKNOWN;
      }
      break;
    case SDL_WINDOWEVENT:
      if (event.window.windowID != id_) {
        kept.push_back(event);
      } else if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        dismissed = true;
      } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                 event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        Paint();
      }
      break;
    default:
      if (!IsMine(event)) kept.push_back(event);
      break;
  }
  if (!dismissed && buttonDown_ != wasDown) Paint();
  return dismissed;
}

}  // namespace

bool ShowBoxWindow(const char* text, const char* caption, SDL_Window* owner, SDL_Window* program) {
  // The program may have hidden the pointer; over the box it must show to reach OK.
  const int pointer = SDL_ShowCursor(SDL_QUERY);
  std::vector<SDL_Event> kept;
  {
    BoxWindow box(text, caption, program);
    if (!box.Open(caption, owner)) return false;
    SDL_ShowCursor(SDL_ENABLE);
    SDL_Event event;
    while (SDL_WaitEvent(&event) == 1 && !box.Handle(event, kept)) {
    }
    box.Close(kept);
  }
  SDL_ShowCursor(pointer);
  if (program != nullptr) {
    SDL_RaiseWindow(program);
    SDL_SetWindowInputFocus(program);
  }
  for (SDL_Event& event : kept) SDL_PushEvent(&event);
  return true;
}

}  // namespace plat
