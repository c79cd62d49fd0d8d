/*
 * Answers the layer's calls from one shared Screen record and passes input looks, waits, frames
 * and message boxes straight on to the driver functions. TheScreen hands out that same record by
 * reference, so a clock or desktop size changed through it shows in the next query. Nothing here
 * takes a lock, so all of it belongs on one thread.
 */
#include "platform/headless/headless.h"

namespace plat {
namespace {

headless::Screen screen;

class HeadlessBackend final : public Backend {
 public:
  void DesktopSize(int& width, int& height) override {
    width = screen.desktopWidth;
    height = screen.desktopHeight;
  }

  bool OpenWindow(int /*width*/, int /*height*/) override { return screen.windowOpen = true; }

  void SetFullscreen(bool on) override { screen.fullscreen = on; }

  bool SetMode(int width, int height) override {
    // The size limit comes first, so 8193 x 600 is refused without asking the driver. A refused
    // mode leaves the last accepted one in the record.
    if (width > headless::kMaxModeSide || height > headless::kMaxModeSide ||
        !headless::DriverCanShow(width, height)) {
      return false;
    }
    screen.modeWidth = width;
    screen.modeHeight = height;
    return true;
  }

  void PumpEvents() override { headless::DriverLook(); }

  void WaitEvents() override { headless::DriverWait(); }

  void Present(const std::uint8_t* pixels, int width, int height, int pitch) override {
    headless::DriverPresent(pixels, width, height, pitch);
  }

  void ShowMessageBox(const char* text, const char* caption, MessageBoxKind kind,
                      bool hasOwner) override {
    headless::DriverMessageBox(text, caption, kind, hasOwner);
  }

  std::uint32_t Milliseconds() override { return screen.clock; }

  void ShowPointer(bool visible) override { screen.pointerVisible = visible; }

  void InhibitScreenSaver(bool inhibit) override { screen.screenSaverInhibited = inhibit; }
};

}  // namespace

headless::Screen& headless::TheScreen() { return screen; }

Backend& TheBackend() {
  static HeadlessBackend backend;
  return backend;
}

}  // namespace plat
