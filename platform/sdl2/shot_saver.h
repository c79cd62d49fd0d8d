// F12's pictures, saved off the frame's path: the frame as composed (at the mode's size)
// and as shown (at the output's size, by the presentation rule), encoded and written by a
// thread of their own into the user's pictures folder. One line on standard output names
// the files; a failure is one line on standard error, and the program goes on.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/kit/present.h"

namespace plat {

// One picture to save, with everything the worker needs: it shares nothing with the frame.
struct ShotRequest {
  std::vector<std::uint32_t> frame;  // width x height 0x00RRGGBB pixels, no gap between rows
  int width = 0;
  int height = 0;
  int outputWidth = 0;  // the window's (or the screen's) pixels the frame was shown on
  int outputHeight = 0;
  Presentation presentation;  // how it was shown there
  std::tm when{};             // the local time of the key press, for the files' names
};

// Pictures waiting to be saved before another request is turned down.
constexpr std::size_t kShotQueueLimit = 4;

class ShotSaver {
 public:
  ShotSaver() = default;
  ShotSaver(const ShotSaver&) = delete;
  ShotSaver& operator=(const ShotSaver&) = delete;
  // Waits for the pictures asked for, so that none is left half written.
  ~ShotSaver();

  // Hands a picture to the worker (started at the first) and returns at once. A request
  // that finds kShotQueueLimit waiting is turned down with one line on standard error.
  void Save(ShotRequest request);

 private:
  void Work();

  std::mutex mutex_;                 // guards the members below
  std::condition_variable wake_;     // a request came, or the saver is ending
  std::deque<ShotRequest> waiting_;  // requests not yet taken by the worker
  bool ending_ = false;              // the destructor runs: the worker ends once it is idle
  std::thread worker_;               // started with the first request
};

// The user's pictures folder as the desktop names it (platform/kit/shot.h), from HOME and
// XDG_CONFIG_HOME; empty without a home folder.
std::string PicturesFolder();

// Saves one picture into `folder` (made where missing) on the calling thread, and says so:
// the names on standard output, or why not on standard error. True when both files were
// written; on a failure neither is left behind.
bool SaveShot(const ShotRequest& request, const std::string& folder);

// Test seam: called on the worker before each picture is saved (null, the default, for
// none), so that a test can hold a save while it counts the flips that go on meanwhile.
using ShotHook = void (*)();
void SetShotHook(ShotHook hook);

}  // namespace plat
