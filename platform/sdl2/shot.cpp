/*
 * Saves pictures on a worker thread, so that the caller of Save waits for no disk. Save checks a
 * request and queues it under mutex_; Work takes it off, finds the folder and runs SaveShot with
 * the lock released, and Ended leaves the outcome for TakeOutcome. SaveShot hands the frame and a
 * LinuxFiles to SaveShotFiles, which works on the files through that object. The destructor sets a
 * deadline in endAt_, which the worker checks as it goes, and then joins the thread.
 */
#include "platform/sdl2/shot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>  // renameat2
#include <cstdlib>
#include <cstring>

namespace plat {
namespace {

constexpr int kBytesPerPixel = 4;
constexpr int kSlots = 2;

// Atomic, since the worker loads it while another thread may be setting it.
std::atomic<ShotHook> shotHook{nullptr};

// Steady time, so that a change of the system's clock cannot move the exit deadline.
std::int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

FileResult Failure(int error, std::string& detail) {
  detail = std::strerror(error);
  return error == ENOSPC || error == EDQUOT || error == EFBIG ? FileResult::kFull
                                                              : FileResult::kFailed;
}

// user-dirs.dirs, where it is a regular file: a pipe would hold the read up for as long as
// no one writes into it, and a device such as /dev/zero never ends. Opened without waiting
// (a pipe's open waits for a writer), through any link, as a desktop may link its config.
UserDirsRead ReadUserDirsFile(const std::string& path, std::string& text, std::string& detail) {
  const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return UserDirsRead::kMissing;
    detail = std::strerror(errno);
    return UserDirsRead::kFailed;
  }
  struct stat status;
  UserDirsRead result = UserDirsRead::kRead;
  // Asked of the open descriptor, not the path, so the file checked is the file read even if the
  // name is replaced meanwhile.
  if (fstat(file, &status) != 0) {
    detail = std::strerror(errno);
    result = UserDirsRead::kFailed;
  } else if (!S_ISREG(status.st_mode)) {
    result = UserDirsRead::kNotRegular;
  }
  text.clear();
  char buffer[4096];
  // A longer file is cut at kUserDirsMaxBytes and still counts as read. With 100 bytes left to the
  // limit, the last read asks for 100, not 4096.
  while (result == UserDirsRead::kRead && text.size() < kUserDirsMaxBytes) {
    const std::size_t want = std::min(sizeof buffer, kUserDirsMaxBytes - text.size());
    const ssize_t got = read(file, buffer, want);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      detail = std::strerror(errno);
      result = UserDirsRead::kFailed;
    }
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  close(file);
  return result;
}

// The files of one save, through the system's calls.
class LinuxFiles final : public ShotFiles {
 public:
  ~LinuxFiles() override {
    for (int& file : files_) {
      if (file >= 0) close(file);
    }
  }

  FileResult MakeFolder(const std::string& folder, std::string& detail) override {
    // The search starts at 1 to step over a leading slash: "/home/a/b" is tried as "/home",
    // "/home/a" and, once no slash is found, whole.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
      const std::string part = folder.substr(0, slash);
      struct stat status;
      if (stat(part.c_str(), &status) != 0) {
        // EEXIST here means that someone else made the folder between the stat and the mkdir,
        // which serves as well.
        if (errno != ENOENT || (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)) {
          return Failure(errno, detail);
        }
      } else if (!S_ISDIR(status.st_mode)) {
        return Failure(ENOTDIR, detail);
      }
      if (slash == std::string::npos) return FileResult::kDone;
    }
  }

  FileResult Create(int slot, const std::string& path, std::string& detail) override {
    // O_EXCL makes the check for a taken name and the creation one step, so a file already there
    // is never opened or cut short.
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file < 0) return errno == EEXIST ? FileResult::kTaken : Failure(errno, detail);
    files_[slot] = file;
    return FileResult::kDone;
  }

  FileResult Write(int slot, const std::uint8_t* bytes, std::size_t count,
                   std::string& detail) override {
    // One write may take only part: of 10000 bytes with 4096 written, the next round offers the
    // remaining 5904. A write of nothing counts as a full disk, as trying again might never end.
    while (count > 0) {
      const ssize_t wrote = write(files_[slot], bytes, count);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) return Failure(wrote < 0 ? errno : ENOSPC, detail);
      bytes += wrote;
      count -= static_cast<std::size_t>(wrote);
    }
    return FileResult::kDone;
  }

  FileResult Close(int slot, std::string& detail) override {
    const int file = files_[slot];
    // Cleared before the close, whatever its result, so that the destructor cannot close a number
    // that another thread's file may have by then.
    files_[slot] = -1;
    if (file < 0) return FileResult::kDone;
    return close(file) == 0 ? FileResult::kDone : Failure(errno, detail);
  }

  // Never over a file of the name. Where the file system cannot rename that way, a link,
  // which fails where the name is taken, and the hidden name then goes.
  FileResult Rename(const std::string& from, const std::string& to, std::string& detail) override {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
      return FileResult::kDone;
    }
    if (errno == EEXIST) return FileResult::kTaken;
    if (errno != EINVAL && errno != ENOSYS) return Failure(errno, detail);
    if (link(from.c_str(), to.c_str()) != 0) {
      if (errno == EEXIST) return FileResult::kTaken;
      return Failure(errno, detail);
    }
    unlink(from.c_str());
    return FileResult::kDone;
  }

  void Remove(const std::string& path) override { unlink(path.c_str()); }

  char Separator() const override { return '/'; }

 private:
  int files_[kSlots] = {-1, -1};  // the open file of each slot; -1 for none
};

}  // namespace

ShotSaver::~ShotSaver() {
  {
    // Set under the lock, or the worker could miss the wake-up between testing its condition and
    // going to sleep.
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
    endAt_.store(SteadyNs() + std::int64_t{kShotExitLimitMs} * 1000000);
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void ShotSaver::Save(ShotRequest request) {
  ShotOutcome refused = ShotSizeCheck(request.outputWidth, request.outputHeight);
  // The sides are tested first, as a negative one would become a huge size_t. A frame of 640 by
  // 480 must hold exactly 307200 pixels.
  if (request.width <= 0 || request.height <= 0 ||
      request.frame.size() != static_cast<std::size_t>(request.width) * request.height) {
    refused = ShotFailure(ShotProblem::kNoFrame);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The picture being saved has already left waiting_, so with a limit of 4 up to five can be
    // held at once.
    if (refused.problem == ShotProblem::kNone && waiting_.size() >= kShotQueueLimit) {
      refused = ShotFailure(ShotProblem::kBusy);
    }
    if (refused.problem == ShotProblem::kNone) {
      waiting_.push_back(std::move(request));
      if (!worker_.joinable()) worker_ = std::thread(&ShotSaver::Work, this);
    }
  }
  // Done after the lock is released: Ended takes mutex_ itself and would deadlock inside it.
  if (refused.problem != ShotProblem::kNone) {
    ReportShot(refused);
    Ended(refused);
    return;
  }
  wake_.notify_one();
}

bool ShotSaver::TakeOutcome(ShotOutcome& outcome) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!hasOutcome_) return false;
  outcome = outcome_;
  hasOutcome_ = false;
  return true;
}

// Keeps one outcome only: when two saves end between calls of TakeOutcome, the later replaces the
// earlier.
void ShotSaver::Ended(const ShotOutcome& outcome) {
  std::lock_guard<std::mutex> lock(mutex_);
  outcome_ = outcome;
  hasOutcome_ = true;
}

bool ShotSaver::PastExitLimit() const {
  const std::int64_t endAt = endAt_.load();
  return endAt != 0 && SteadyNs() >= endAt;
}

void ShotSaver::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // Once ending_ is set this no longer sleeps, and the loop runs through the requests still
    // queued before it returns.
    wake_.wait(lock, [this] { return ending_ || !waiting_.empty(); });
    if (waiting_.empty()) return;
    const ShotRequest request = std::move(waiting_.front());
    waiting_.pop_front();
    lock.unlock();
    if (const ShotHook hook = shotHook.load()) hook();
    std::string folder;
    ShotOutcome outcome;
    // After the deadline each request left is ended here, without looking for the folder or making
    // a file.
    if (PastExitLimit()) {
      outcome = ShotFailure(ShotProblem::kStopped);
      ReportShot(outcome);
    } else if (!PicturesFolder(folder, outcome)) {
      ReportShot(outcome);
    } else {
      // SaveShot writes its own line, so this branch alone does not call ReportShot.
      outcome = SaveShot(request, folder, [this] { return PastExitLimit(); });
    }
    Ended(outcome);
    lock.lock();
  }
}

bool PicturesFolder(std::string& folder, ShotOutcome& why) {
  return LinuxPicturesFolder(std::getenv("HOME"), std::getenv("XDG_CONFIG_HOME"), ReadUserDirsFile,
                             folder, why);
}

ShotOutcome SaveShot(const ShotRequest& request, const std::string& folder, const ShotStop& stop) {
  ShotOutcome outcome;
  if (request.width <= 0 || request.height <= 0 ||
      request.frame.size() != static_cast<std::size_t>(request.width) * request.height) {
    outcome = ShotFailure(ShotProblem::kNoFrame);
  } else {
    ShotPicture picture;
    // Points into the request's own pixels, so the request must outlive the save. The last value
    // is the row's length in bytes: 640 pixels give 2560.
    picture.frame = ScaleSource{reinterpret_cast<const std::uint8_t*>(request.frame.data()),
                                request.width, request.height, request.width * kBytesPerPixel};
    picture.outputWidth = request.outputWidth;
    picture.outputHeight = request.outputHeight;
    picture.presentation = request.presentation;
    picture.when = request.when;
    LinuxFiles files;
    ShotWork work;
    outcome = SaveShotFiles(picture, folder, files, work, stop);
  }
  ReportShot(outcome);
  return outcome;
}

void ReportShot(const ShotOutcome& outcome) {
  std::FILE* stream = outcome.problem == ShotProblem::kNone ? stdout : stderr;
  std::fprintf(stream, "%s\n", ShotLine(outcome).c_str());
  std::fflush(stream);
}

void SetShotHook(ShotHook hook) { shotHook.store(hook); }

}  // namespace plat
