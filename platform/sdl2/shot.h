// F12's pictures, saved off the frame's path: the frame as composed (at the mode's size)
// and as shown (at the output's size, by the presentation rule), written by a thread of
// their own into the user's pictures folder by the kit's steps (platform/kit/shot_save.h).
// One line names the files or says why not, the back end shows the same as a notice, and
// the program goes on.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/kit/present.h"
#include "platform/kit/shot.h"
#include "platform/kit/shot_save.h"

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
  // Lets the saves asked for finish for kShotExitLimitMs at most; those still unfinished
  // then are given up and their files taken away, so that none is left half written.
  ~ShotSaver();

  // Hands a picture to the worker (started at the first) and returns at once. A request
  // that cannot be saved (nothing shown, an output too large, kShotQueueLimit waiting) is
  // turned down at once, in one line.
  void Save(ShotRequest request);

  // The outcome of the save that ended last, once: false where none ended since the last
  // call. For the notice, which the back end draws at its presents.
  bool TakeOutcome(ShotOutcome& outcome);

 private:
  void Work();
  void Ended(const ShotOutcome& outcome);
  bool PastExitLimit() const;

  std::mutex mutex_;                    // guards the members below, but for endAt_
  std::condition_variable wake_;        // a request came, or the saver is ending
  std::deque<ShotRequest> waiting_;     // requests not yet taken by the worker
  bool ending_ = false;                 // the destructor runs: the worker ends once it is idle
  bool hasOutcome_ = false;             // outcome_ is new since TakeOutcome last took it
  ShotOutcome outcome_;                 // how the last save ended
  std::thread worker_;                  // started with the first request
  std::atomic<std::int64_t> endAt_{0};  // the steady clock's ns when saves are given up; 0: never
};

// The user's pictures folder as the desktop names it (platform/kit/shot.h), from HOME and
// XDG_CONFIG_HOME; false with the reason where there is none that can be used.
bool PicturesFolder(std::string& folder, ShotOutcome& why);

// Saves one picture into `folder` (made where missing) on the calling thread and writes its
// line: the names on standard output, or why not on standard error. On a failure neither
// file is left behind.
ShotOutcome SaveShot(const ShotRequest& request, const std::string& folder,
                     const ShotStop& stop = nullptr);

// Writes an outcome's line, on standard output where it was saved, else on standard error.
void ReportShot(const ShotOutcome& outcome);

// Test seam: called on the worker before each picture is saved (null, the default, for
// none), so that a test can hold a save while it counts the flips that go on meanwhile.
using ShotHook = void (*)();
void SetShotHook(ShotHook hook);

}  // namespace plat
