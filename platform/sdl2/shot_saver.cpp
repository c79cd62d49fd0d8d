/*
 * Queues picture requests for one background thread, which turns each into a pair of PNG files.
 * Save pushes a request and wakes Work, which takes the oldest first and hands it to SaveShot with
 * the folder PicturesFolder gives. SaveShot encodes both images in memory before it touches the
 * disk, then creates the two files under names from the same attempt. The queue and the ending
 * flag are shared under one mutex, which is released while a picture is encoded and written.
 */
#include "platform/sdl2/shot_saver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/kit/scale.h"
#include "platform/kit/shot.h"
#include "png/pngio.h"

namespace plat {
namespace {

constexpr int kBytesPerPixel = 4;

// Atomic because SetShotHook may store it on one thread while the worker loads it on another.
std::atomic<ShotHook> shotHook{nullptr};

// One line of the saver's on standard error.
void Refused(const std::string& why) {
  std::fprintf(stderr, "ffxdemo: the picture was not saved: %s\n", why.c_str());
  std::fflush(stderr);
}

// Passed to LinuxPicturesFolder as its way to read a file. Where the file can't be opened, `text`
// keeps what it had.
bool ReadText(const std::string& path, std::string& text) {
  std::ifstream in(path);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  text = all.str();
  return true;
}

// Makes `folder` and the folders above it that are missing; false with errno set.
bool MakeFolders(const std::string& folder) {
  // Starts at 1 so that a leading slash gives no empty part: "/home/u/Pictures" is tried as
  // "/home", "/home/u" and then whole, when find returns npos.
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    struct stat status;
    if (stat(part.c_str(), &status) != 0) {
      // EEXIST from mkdir counts as success: something else made the folder between the stat and
      // the mkdir.
      if (errno != ENOENT || (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)) return false;
    } else if (!S_ISDIR(status.st_mode)) {
      errno = ENOTDIR;
      return false;
    }
    if (slash == std::string::npos) return true;
  }
}

// Writes all of `bytes` to a new file at `path`, which must not exist yet; false with errno
// set (EEXIST for a name that is taken), and then no file of it is left.
bool WriteNewFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (file < 0) return false;
  std::size_t done = 0;
  bool ok = true;
  // One write may take only part of the bytes, so the loop goes on from `done`; a call interrupted
  // by a signal is simply tried again.
  while (ok && done < bytes.size()) {
    const ssize_t wrote = write(file, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    ok = wrote > 0;
    if (ok) done += static_cast<std::size_t>(wrote);
  }
  // Kept here because close, and later unlink, can change errno, which the caller reads to tell a
  // taken name from a real failure.
  const int writeError = errno;
  ok = close(file) == 0 && ok;
  if (!ok) {
    const int error = done < bytes.size() ? writeError : errno;
    unlink(path.c_str());
    errno = error;
  }
  return ok;
}

// The frame as the output showed it, by the same rule as the back end that showed it.
bool ShownPixels(const ShotRequest& request, std::vector<std::uint32_t>& shown) {
  shown.assign(static_cast<std::size_t>(request.outputWidth) * request.outputHeight, 0);
  // Rows are measured in bytes here: a frame 320 pixels wide has a pitch of 320 * 4 = 1280.
  const ScaleSource source{reinterpret_cast<const std::uint8_t*>(request.frame.data()),
                           request.width, request.height, request.width * kBytesPerPixel};
  const ScaleOutput output{reinterpret_cast<std::uint8_t*>(shown.data()), request.outputWidth,
                           request.outputHeight, request.outputWidth * kBytesPerPixel};
  ScaleScratch scratch;
  return ScaleToOutput(source, output, request.presentation, scratch);
}

}  // namespace

ShotSaver::~ShotSaver() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex, so that the worker can't miss it between testing its condition and
    // going to sleep.
    ending_ = true;
  }
  wake_.notify_all();
  // Without a single accepted request no thread was started, and there is nothing to join.
  if (worker_.joinable()) worker_.join();
}

void ShotSaver::Save(ShotRequest request) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The picture being saved has already left the queue, so with a limit of 4 up to five can be
    // in hand.
    if (waiting_.size() >= kShotQueueLimit) {
      Refused("the pictures asked for before it are still being saved");
      return;
    }
    waiting_.push_back(std::move(request));
    // A worker started here blocks on the mutex until this scope ends, and then finds the request
    // already queued.
    if (!worker_.joinable()) worker_ = std::thread(&ShotSaver::Work, this);
  }
  wake_.notify_one();
}

void ShotSaver::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return ending_ || !waiting_.empty(); });
    // Tests the queue and not `ending_`, so requests still waiting when the destructor runs are
    // saved before the thread returns.
    if (waiting_.empty()) return;
    const ShotRequest request = std::move(waiting_.front());
    waiting_.pop_front();
    lock.unlock();
    // Loaded once, so that the pointer tested is the one called. The mutex is free by now, and a
    // hook that blocks doesn't hold up Save.
    if (const ShotHook hook = shotHook.load()) hook();
    SaveShot(request, PicturesFolder());
    lock.lock();
  }
}

std::string PicturesFolder() {
  const char* home = std::getenv("HOME");
  // A missing HOME becomes an empty string, while XDG_CONFIG_HOME is passed on as it is, null when
  // unset.
  return LinuxPicturesFolder(home != nullptr ? home : "", std::getenv("XDG_CONFIG_HOME"), ReadText);
}

bool SaveShot(const ShotRequest& request, const std::string& folder) {
  if (folder.empty()) {
    Refused("HOME is not set, so there is no pictures folder to save it in");
    return false;
  }
  // Also turns down a default request, whose sizes are 0. The product is taken as size_t, so large
  // sizes don't overflow an int.
  if (request.width <= 0 || request.height <= 0 ||
      request.frame.size() != static_cast<std::size_t>(request.width) * request.height) {
    Refused("no frame has been shown yet");
    return false;
  }
  std::vector<std::uint8_t> frameFile;
  std::vector<std::uint8_t> shownFile;
  std::vector<std::uint32_t> shown;
  std::string error;
  if (!PNG_EncodePixels(request.frame.data(), request.width, request.height, request.width,
                        &frameFile, &error) ||
      !ShownPixels(request, shown) ||
      !PNG_EncodePixels(shown.data(), request.outputWidth, request.outputHeight,
                        request.outputWidth, &shownFile, &error)) {
    // `error` is still empty when the scaling failed, since only the encoder fills it in.
    Refused("it could not be encoded" + (error.empty() ? std::string() : ": " + error));
    return false;
  }
  if (!MakeFolders(folder)) {
    Refused("cannot make the folder " + folder + ": " + std::strerror(errno));
    return false;
  }
  // Each file is made only where no file has the name, so that none is ever overwritten.
  for (int attempt = 1; attempt <= kShotAttempts; ++attempt) {
    const ShotNames names = ShotNamesAt(request.when, attempt);
    const std::string framePath = folder + "/" + names.frame;
    const std::string shownPath = folder + "/" + names.shown;
    if (!WriteNewFile(framePath, frameFile)) {
      if (errno == EEXIST) continue;
      Refused("cannot write " + framePath + ": " + std::strerror(errno));
      return false;
    }
    if (!WriteNewFile(shownPath, shownFile)) {
      const int why = errno;
      // The frame file was made by this attempt, so it goes before the next one: if only the shown
      // name is taken, both files move on to the next attempt's names and stay a pair.
      unlink(framePath.c_str());
      if (why == EEXIST) continue;
      Refused("cannot write " + shownPath + ": " + std::strerror(why));
      return false;
    }
    std::printf("ffxdemo: saved the picture as %s and %s\n", framePath.c_str(), shownPath.c_str());
    std::fflush(stdout);
    return true;
  }
  Refused("every name for a picture of this second is taken in " + folder);
  return false;
}

void SetShotHook(ShotHook hook) { shotHook.store(hook); }

}  // namespace plat
