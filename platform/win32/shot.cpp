// F12's pictures, saved off the frame's path: the key copies the frame shown last into a
// slot made beforehand and hands it to a thread of their own, which saves it by the kit's
// steps (platform/kit/shot_save.h) in the user's Pictures folder: both files under hidden
// names, then renamed where no file has their names. One line names the files or says why
// not, and the demo goes on either way. At the end the thread is given kShotExitLimitMs to
// finish, then gives its save up, and is waited for before the slots it reads go.
// The thread, the slots and the writer's memory are all made before any flip chain, and a
// save allocates nothing large: under Wine's GDI renderer an exclusive chain's flips keep
// reading memory it has let go, and a thread or a large block made later can take that
// memory and crash them.
#include "platform/kit/shot.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "platform/kit/shot_save.h"
#include "platform/win32/internal.h"

// After <windows.h>, which they build on: the known folders.
#include <knownfolders.h>
#include <shlobj.h>

namespace plat::win32 {
namespace {

// Saves that may wait at once; a key pressed while all wait is refused.
constexpr int kSlots = 2;
constexpr int kFiles = 2;

struct ShotSlot {
  bool queued;                       // asked for and not yet written
  unsigned order;                    // when it was asked for, among the slots
  std::vector<std::uint32_t> frame;  // the frame as composed, rows without a gap
  int width;
  int height;
  int outputWidth;  // the output it was shown on
  int outputHeight;
  Presentation presentation;  // how it was shown there
  std::tm when;               // local time of the key press, for the names
};

struct ShotState {
  HANDLE worker;           // the thread that saves, once made
  HANDLE wake;             // signalled when a slot has been queued, or at the end
  HANDLE release;          // signalled while saves may go on (the tests hold them)
  SRWLOCK lock;            // guards the slots' `queued` and `order`
  ShotSlot slots[kSlots];  // made for the mode's size before the chain
  unsigned asked;          // saves asked for so far
  LONG pending;            // saves asked for and not yet ended
  ShotWork* work;          // the writer's and the scale step's memory
  volatile LONG ending;    // the program is ending: the thread ends once idle
  ULONGLONG endAt;         // GetTickCount64 when saves are given up, once ending
  std::wstring lastFrame;  // the files of the last save written, for the tests
  std::wstring lastShown;
  std::string notice;  // the notice's text of the save that ended last
  bool noticeNew;      // `notice` has not been taken yet
};

ShotState shots = {};

// The system's words for a failure, without the line end it puts after them.
std::string Reason(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring words = length > 0 ? std::wstring(text, length) : std::wstring();
  if (text != nullptr) LocalFree(text);
  while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r' ||
                            words.back() == L' ' || words.back() == L'.')) {
    words.pop_back();
  }
  char number[16];
  std::snprintf(number, sizeof number, "0x%08lx", static_cast<unsigned long>(code));
  return words.empty() ? std::string("error ") + number : Utf8(words);
}

// The line of a save that ended, and its notice for the next present.
void Report(const ShotOutcome& outcome) {
  std::FILE* stream = outcome.problem == ShotProblem::kNone ? stdout : stderr;
  std::fprintf(stream, "%s\n", ShotLine(outcome).c_str());
  std::fflush(stream);
  const std::string text = ShotNoticeText(outcome);
  AcquireSRWLockExclusive(&shots.lock);
  shots.notice = text;
  shots.noticeNew = true;
  ReleaseSRWLockExclusive(&shots.lock);
}

std::wstring Wide(const std::string& text) {
  const int count = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  if (count <= 1) return std::wstring();
  std::wstring out(static_cast<std::size_t>(count), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, &out[0], count);
  out.resize(static_cast<std::size_t>(count - 1));
  return out;
}

FileResult Failure(DWORD code, std::string& detail) {
  detail = Reason(code);
  return code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL ? FileResult::kFull
                                                                   : FileResult::kFailed;
}

bool Taken(DWORD code) { return code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS; }

// The files of one save, through the system's calls; paths in UTF-8, as the lines print them.
class WindowsFiles final : public ShotFiles {
 public:
  ~WindowsFiles() override {
    for (HANDLE& file : files_) {
      if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
  }

  // The known folder is made where it is missing already; here it only has to be there.
  FileResult MakeFolder(const std::string& folder, std::string& detail) override {
    if (CreateDirectoryW(Wide(folder).c_str(), nullptr) || Taken(GetLastError())) {
      return FileResult::kDone;
    }
    return Failure(GetLastError(), detail);
  }

  FileResult Create(int slot, const std::string& path, std::string& detail) override {
    const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD code = GetLastError();
      return Taken(code) ? FileResult::kTaken : Failure(code, detail);
    }
    files_[slot] = file;
    return FileResult::kDone;
  }

  FileResult Write(int slot, const std::uint8_t* bytes, std::size_t count,
                   std::string& detail) override {
    DWORD written = 0;
    if (!WriteFile(files_[slot], bytes, static_cast<DWORD>(count), &written, nullptr)) {
      return Failure(GetLastError(), detail);
    }
    return written == count ? FileResult::kDone : Failure(ERROR_DISK_FULL, detail);
  }

  FileResult Close(int slot, std::string& detail) override {
    const HANDLE file = files_[slot];
    files_[slot] = INVALID_HANDLE_VALUE;
    if (file == INVALID_HANDLE_VALUE || CloseHandle(file)) return FileResult::kDone;
    return Failure(GetLastError(), detail);
  }

  // Without MOVEFILE_REPLACE_EXISTING: a file that has the name stays, and the move fails.
  FileResult Rename(const std::string& from, const std::string& to, std::string& detail) override {
    if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), 0)) return FileResult::kDone;
    const DWORD code = GetLastError();
    return Taken(code) ? FileResult::kTaken : Failure(code, detail);
  }

  void Remove(const std::string& path) override { DeleteFileW(Wide(path).c_str()); }

  char Separator() const override { return '\\'; }

 private:
  HANDLE files_[kFiles] = {INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE};  // each slot's file
};

// The user's Pictures folder, made where it is missing; false with the reason where it
// cannot be.
bool PicturesFolder(std::string& folder, ShotOutcome& why) {
  wchar_t* known = nullptr;
  const HRESULT found = SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_CREATE, nullptr, &known);
  folder = SUCCEEDED(found) && known != nullptr ? Utf8(known) : "";
  CoTaskMemFree(known);
  if (!folder.empty()) return true;
  known = nullptr;
  const bool named =
      SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_DONT_VERIFY, nullptr, &known)) &&
      known != nullptr;
  const std::string where = named ? Utf8(known) : "";
  CoTaskMemFree(known);
  why = ShotFailure(ShotProblem::kNoFolder, where, Reason(static_cast<DWORD>(found)));
  return false;
}

bool PastExitLimit() { return shots.ending != 0 && GetTickCount64() >= shots.endAt; }

void Save(const ShotSlot& slot) {
  std::string folder;
  ShotOutcome outcome;
  if (PastExitLimit()) {
    outcome = ShotFailure(ShotProblem::kStopped);
  } else if (PicturesFolder(folder, outcome)) {
    ShotPicture picture;
    picture.frame = ScaleSource{reinterpret_cast<const std::uint8_t*>(slot.frame.data()),
                                slot.width, slot.height, slot.width * kBytesPerPixel};
    picture.outputWidth = slot.outputWidth;
    picture.outputHeight = slot.outputHeight;
    picture.presentation = slot.presentation;
    picture.when = slot.when;
    WindowsFiles files;
    outcome = SaveShotFiles(picture, folder, files, *shots.work, [] { return PastExitLimit(); });
  }
  if (outcome.problem == ShotProblem::kNone) {
    shots.lastFrame = Wide(outcome.frame);
    shots.lastShown = Wide(outcome.shown);
  }
  Report(outcome);
}

// The queued slot asked for first, or null.
ShotSlot* NextSlot() {
  AcquireSRWLockExclusive(&shots.lock);
  ShotSlot* next = nullptr;
  for (ShotSlot& slot : shots.slots) {
    if (slot.queued && (next == nullptr || slot.order < next->order)) next = &slot;
  }
  ReleaseSRWLockExclusive(&shots.lock);
  return next;
}

DWORD WINAPI SaveThread(void*) {
  for (;;) {
    WaitForSingleObject(shots.wake, INFINITE);
    while (ShotSlot* slot = NextSlot()) {
      WaitForSingleObject(shots.release, INFINITE);
      Save(*slot);
      AcquireSRWLockExclusive(&shots.lock);
      slot->queued = false;
      ReleaseSRWLockExclusive(&shots.lock);
      InterlockedDecrement(&shots.pending);
    }
    if (shots.ending != 0) return 0;
  }
}

// At the program's end, before the slots go: the save under way finishes within the bound
// or is given up, and the thread is waited for.
void ShotEnd() {
  if (shots.worker == nullptr) return;
  shots.endAt = GetTickCount64() + kShotExitLimitMs;
  InterlockedExchange(&shots.ending, 1);
  SetEvent(shots.release);
  SetEvent(shots.wake);
  WaitForSingleObject(shots.worker, INFINITE);
  CloseHandle(shots.worker);
  shots.worker = nullptr;
}

}  // namespace

std::string Utf8(const std::wstring& text) {
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 1) return std::string();
  std::string out(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], bytes, nullptr, nullptr);
  out.resize(static_cast<std::size_t>(bytes - 1));
  return out;
}

void ShotStart() {
  if (shots.worker != nullptr || shots.work != nullptr) return;
  InitializeSRWLock(&shots.lock);
  // Never freed: the thread may use it until the process is gone.
  shots.work = new ShotWork;
  shots.wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  shots.release = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  if (!shots.work->writer.Ready() || shots.wake == nullptr || shots.release == nullptr) return;
  shots.worker = CreateThread(nullptr, 0, SaveThread, nullptr, 0, nullptr);
  // Run at exit before the destructors of what was made before this: the slots among them.
  if (shots.worker != nullptr) std::atexit(ShotEnd);
}

void ShotPrepare(int modeWidth, int modeHeight) {
  const std::size_t pixels = static_cast<std::size_t>(modeWidth) * modeHeight;
  AcquireSRWLockExclusive(&shots.lock);
  for (ShotSlot& slot : shots.slots) {
    if (!slot.queued && slot.frame.size() < pixels) slot.frame.resize(pixels);
  }
  ReleaseSRWLockExclusive(&shots.lock);
}

void ShotSave(const ScaleSource& frame, int outputWidth, int outputHeight,
              const Presentation& presentation) {
  if (shots.worker == nullptr) {
    Report(ShotFailure(ShotProblem::kNoThread, std::string(), Reason(ERROR_NOT_ENOUGH_MEMORY)));
    return;
  }
  const ShotOutcome size = ShotSizeCheck(outputWidth, outputHeight);
  if (size.problem != ShotProblem::kNone) {
    Report(size);
    return;
  }
  const std::size_t pixels = static_cast<std::size_t>(frame.width) * frame.height;
  AcquireSRWLockExclusive(&shots.lock);
  ShotSlot* open = nullptr;
  for (ShotSlot& slot : shots.slots) {
    if (!slot.queued && slot.frame.size() >= pixels) open = &slot;
  }
  ReleaseSRWLockExclusive(&shots.lock);
  if (open == nullptr) {
    Report(ShotFailure(ShotProblem::kBusy));
    return;
  }
  open->width = frame.width;
  open->height = frame.height;
  open->outputWidth = outputWidth;
  open->outputHeight = outputHeight;
  open->presentation = presentation;
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  open->when = local != nullptr ? *local : std::tm{};
  for (int y = 0; y < frame.height; ++y) {
    std::memcpy(&open->frame[static_cast<std::size_t>(y) * frame.width],
                frame.pixels + static_cast<std::ptrdiff_t>(y) * frame.pitch,
                static_cast<std::size_t>(frame.width) * kBytesPerPixel);
  }
  InterlockedIncrement(&shots.pending);
  AcquireSRWLockExclusive(&shots.lock);
  open->order = shots.asked++;
  open->queued = true;
  ReleaseSRWLockExclusive(&shots.lock);
  SetEvent(shots.wake);
}

void ShotHold(bool hold) {
  if (shots.release == nullptr) return;
  if (hold) {
    ResetEvent(shots.release);
  } else {
    SetEvent(shots.release);
  }
}

bool ShotTakeNotice(std::string& text) {
  AcquireSRWLockExclusive(&shots.lock);
  const bool taken = shots.noticeNew;
  if (taken) text = shots.notice;
  shots.noticeNew = false;
  ReleaseSRWLockExclusive(&shots.lock);
  return taken;
}

long ShotsPending() { return InterlockedCompareExchange(&shots.pending, 0, 0); }

void ShotLastFiles(std::wstring& frame, std::wstring& shown) {
  frame = shots.lastFrame;
  shown = shots.lastShown;
}

}  // namespace plat::win32
