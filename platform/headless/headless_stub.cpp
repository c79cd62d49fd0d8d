// Placeholder so that everything links while the headless back end is written.
#include "platform/headless/headless.h"

namespace {
// Keeps no state and hands on nothing: frames are dropped, no input is queued, and the clock stays
// at 0, so a loop waiting for time to pass would not end by it.
class Headless final : public plat::Backend {
 public:
  void DesktopSize(int& width, int& height) override {
    width = 1920;
    height = 1080;
  }
  bool OpenWindow(int, int) override { return true; }
  void SetFullscreen(bool) override {}
  bool SetMode(int, int, int) override { return true; }
  void PumpEvents() override {}
  void WaitEvents() override {}
  void Present(const std::uint8_t*, int, int, int) override {}
  void ShowMessageBox(const char*, const char*, unsigned, bool) override {}
  std::uint32_t Milliseconds() override { return 0; }
  void ShowPointer(bool) override {}
  void InhibitScreenSaver(bool) override {}
};
}  // namespace

// Built on the first call; later calls return the same object.
plat::Backend& plat::TheBackend() {
  static Headless backend;
  return backend;
}
