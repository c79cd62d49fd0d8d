// The smallest back end: every operation of the contract (platform/backend.h), and nothing
// more. Nothing is shown, and the only input is a request to stop: the program runs on it
// as on a screen that nobody watches, at the pace of a 60 Hz display, until the process is
// asked to end (Ctrl+C, or a termination signal), which the window hears as a close request;
// a second such request ends the process at once.
// Read it to see what a back end must do; copy the folder to start a new one.
#include <chrono>
#include <csignal>
#include <thread>

#include "platform/backend.h"

namespace plat {
namespace {

using Clock = std::chrono::steady_clock;

// The desktop there is, always.
constexpr int kDesktopWidth = 1920;
constexpr int kDesktopHeight = 1080;
// The display shows a frame every 1/60 s.
constexpr Clock::duration kRefreshPeriod =
    std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / 60;
// How often a wait looks whether the process was asked to end.
constexpr Clock::duration kWaitStep = std::chrono::milliseconds(20);

// Set by the signal handler; a signal may come at any moment, so it only sets this.
volatile std::sig_atomic_t stopAsked = 0;

void OnStopSignal(int signal) {
  stopAsked = 1;
  std::signal(signal, SIG_DFL);
}

class NullBackend final : public Backend {
 public:
  NullBackend() {
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
  }

  void DesktopSize(int& width, int& height) override {
    width = kDesktopWidth;
    height = kDesktopHeight;
  }

  // The window needs nothing made for it, and takes the whole screen without asking.
  bool OpenWindow(int /*width*/, int /*height*/) override { return true; }
  void SetFullscreen(bool /*on*/) override {}

  // Any mode can be shown, as nothing shows anything.
  bool SetMode(int /*width*/, int /*height*/) override { return true; }

  // A stop request is handed over once, as the close request it means; a back end with a
  // real keyboard hands over its keys here the same way.
  void PumpEvents() override {
    if (stopAsked != 0 && !stopTold_) {
      stopTold_ = true;
      QueueInput(InputEvent{InputKind::CloseRequest});
    }
  }

  // The program waits for input: the stop request is the only input there can be.
  void WaitEvents() override {
    while (stopAsked == 0 || stopTold_) std::this_thread::sleep_for(kWaitStep);
    PumpEvents();
  }

  // The frame is shown to nobody; the call returns at the next refresh, as a display's
  // vertical sync would, so that the program runs at a display's pace.
  void Present(const std::uint8_t* /*pixels*/, int /*width*/, int /*height*/,
               int /*pitch*/) override {
    const Clock::time_point now = Clock::now();
    nextRefresh_ = nextRefresh_ + kRefreshPeriod > now ? nextRefresh_ + kRefreshPeriod : now;
    std::this_thread::sleep_until(nextRefresh_);
  }

  // Nobody can read or dismiss the box, so it counts as dismissed at once; the layer has
  // already written it on standard error.
  void ShowMessageBox(const char* /*text*/, const char* /*caption*/, MessageBoxKind /*kind*/,
                      bool /*hasOwner*/) override {}

  std::uint32_t Milliseconds() override {
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_);
    return static_cast<std::uint32_t>(elapsed.count());
  }

  // There is no pointer and no screen saver to keep off.
  void ShowPointer(bool /*visible*/) override {}
  void InhibitScreenSaver(bool /*inhibit*/) override {}

 private:
  const Clock::time_point start_ = Clock::now();  // the clock's zero
  Clock::time_point nextRefresh_;                 // when the frame presented last was shown
  bool stopTold_ = false;                         // the stop request was handed over
};

}  // namespace

Backend& TheBackend() {
  static NullBackend backend;
  return backend;
}

}  // namespace plat
