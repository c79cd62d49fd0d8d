// F12's pictures, saved off the frame's path: the key copies the frame shown last into a
// slot made beforehand and hands it to a thread of their own, which writes it and the frame
// as shown (each output pixel by the presentation rule) as PNG files, compressed by zlib, in
// the user's Pictures folder under names no file has yet. One line on standard output names
// the files; a failure is one line on standard error, and the demo goes on either way.
// The thread, the slots and the compressor's memory are all made before any flip chain, and
// a save allocates nothing large: under Wine's GDI renderer an exclusive chain's flips keep
// reading memory it has let go, and a thread or a large block made later can take that
// memory and crash them.
#include "platform/kit/shot.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/win32/internal.h"

// After <windows.h>, which they build on: the known folders.
#include <knownfolders.h>
#include <shlobj.h>

namespace plat::win32 {
namespace {

// Saves that may wait at once; a key pressed while all wait is refused.
constexpr int kSlots = 2;
// Bytes of a PNG file's pixel, 8-bit red, green, blue; its signature; its IDAT chunks at most.
constexpr int kPngBytesPerPixel = 3;
constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kChunkBytes = 1 << 17;
// The PNG header's colour type of RGB, and the row filter "none".
constexpr std::uint8_t kPngRgb = 2;
constexpr std::uint8_t kPngNoFilter = 0;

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
  HANDLE worker;                    // the thread that saves, once made
  HANDLE wake;                      // signalled when a slot has been queued
  HANDLE release;                   // signalled while saves may go on (the tests hold them)
  SRWLOCK lock;                     // guards the slots' `queued` and `order`
  ShotSlot slots[kSlots];           // made for the mode's size before the chain
  unsigned asked;                   // saves asked for so far
  LONG pending;                     // saves asked for and not yet ended
  z_stream deflater;                // the compressor, set up once, reset for each file
  bool deflaterReady;               // deflateInit succeeded
  std::vector<std::uint8_t> row;    // one PNG row: its filter byte and the widest output's
  std::vector<std::uint8_t> chunk;  // compressed bytes on their way into an IDAT chunk
  std::wstring lastFrame;           // the files of the last save written, for the tests
  std::wstring lastShown;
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

void Fail(const std::string& what) {
  std::fprintf(stderr, "F12: %s\n", what.c_str());
  std::fflush(stderr);
}

// One PNG file written as it is encoded; the first failure to write is kept and ends it.
class PngFile {
 public:
  explicit PngFile(HANDLE file) : file_(file) {}
  DWORD error() const { return error_; }

  // The file of a picture whose row y `fill` puts into its RGB bytes.
  template <typename Fill>
  void Write(int width, int height, Fill fill) {
    Bytes(kPngSignature, sizeof kPngSignature);
    std::uint8_t header[13];
    BigEndian(header, static_cast<std::uint32_t>(width));
    BigEndian(header + 4, static_cast<std::uint32_t>(height));
    header[8] = 8;  // bits a channel
    header[9] = kPngRgb;
    header[10] = header[11] = header[12] = 0;  // deflate, the five filters, no interlace
    Chunk("IHDR", header, sizeof header);
    z_stream& z = shots.deflater;
    deflateReset(&z);
    z.next_out = shots.chunk.data();
    z.avail_out = static_cast<uInt>(shots.chunk.size());
    const std::size_t rowBytes = 1 + static_cast<std::size_t>(width) * kPngBytesPerPixel;
    for (int y = 0; y < height && error_ == ERROR_SUCCESS; ++y) {
      shots.row[0] = kPngNoFilter;
      fill(y, shots.row.data() + 1);
      z.next_in = shots.row.data();
      z.avail_in = static_cast<uInt>(rowBytes);
      while (z.avail_in > 0 && error_ == ERROR_SUCCESS) Deflate(Z_NO_FLUSH);
    }
    int status = Z_OK;
    while (status == Z_OK && error_ == ERROR_SUCCESS) status = Deflate(Z_FINISH);
    if (error_ == ERROR_SUCCESS && status != Z_STREAM_END) error_ = ERROR_INVALID_DATA;
    Flush();
    Chunk("IEND", nullptr, 0);
  }

 private:
  static void BigEndian(std::uint8_t* out, std::uint32_t value) {
    out[0] = static_cast<std::uint8_t>(value >> 24);
    out[1] = static_cast<std::uint8_t>(value >> 16);
    out[2] = static_cast<std::uint8_t>(value >> 8);
    out[3] = static_cast<std::uint8_t>(value);
  }

  void Bytes(const void* data, std::size_t count) {
    DWORD written = 0;
    if (error_ != ERROR_SUCCESS || count == 0) return;
    if (!WriteFile(file_, data, static_cast<DWORD>(count), &written, nullptr)) {
      error_ = GetLastError();
    } else if (written != count) {
      error_ = ERROR_DISK_FULL;
    }
  }

  void Chunk(const char* type, const std::uint8_t* data, std::size_t length) {
    std::uint8_t head[8];
    BigEndian(head, static_cast<std::uint32_t>(length));
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0L, head + 4, 4);
    if (length > 0) crc = crc32(crc, data, static_cast<uInt>(length));
    std::uint8_t tail[4];
    BigEndian(tail, static_cast<std::uint32_t>(crc));
    Bytes(head, sizeof head);
    Bytes(data, length);
    Bytes(tail, sizeof tail);
  }

  // The compressed bytes so far, as one IDAT chunk.
  void Flush() {
    z_stream& z = shots.deflater;
    const std::size_t used = shots.chunk.size() - z.avail_out;
    if (used > 0) Chunk("IDAT", shots.chunk.data(), used);
    z.next_out = shots.chunk.data();
    z.avail_out = static_cast<uInt>(shots.chunk.size());
  }

  int Deflate(int flush) {
    const int status = deflate(&shots.deflater, flush);
    if (shots.deflater.avail_out == 0) Flush();
    return status;
  }

  HANDLE file_;
  DWORD error_ = ERROR_SUCCESS;
};

void PutRgb(std::uint8_t* out, std::uint32_t pixel) {
  out[0] = static_cast<std::uint8_t>(pixel >> 16);
  out[1] = static_cast<std::uint8_t>(pixel >> 8);
  out[2] = static_cast<std::uint8_t>(pixel);
}

// Writes both pictures of the slot, the frame as composed and as shown, and closes the files.
DWORD WritePictures(const ShotSlot& slot, HANDLE frameFile, HANDLE shownFile) {
  const ScaleSource source{reinterpret_cast<const std::uint8_t*>(slot.frame.data()), slot.width,
                           slot.height, slot.width * kBytesPerPixel};
  PngFile frame(frameFile);
  frame.Write(slot.width, slot.height, [&slot](int y, std::uint8_t* out) {
    const std::uint32_t* row = slot.frame.data() + static_cast<std::size_t>(y) * slot.width;
    for (int x = 0; x < slot.width; ++x) PutRgb(out + x * kPngBytesPerPixel, row[x]);
  });
  const Rect dest = PresentRect(slot.outputWidth, slot.outputHeight, slot.width, slot.height,
                                slot.presentation.scale);
  const Sampling sampling = slot.presentation.sampling;
  PngFile shown(shownFile);
  shown.Write(slot.outputWidth, slot.outputHeight, [&](int y, std::uint8_t* out) {
    for (int x = 0; x < slot.outputWidth; ++x) {
      PutRgb(out + x * kPngBytesPerPixel, PresentedPixel(source, dest, sampling, x, y));
    }
  });
  const bool frameClosed = CloseHandle(frameFile) != FALSE;
  const bool shownClosed = CloseHandle(shownFile) != FALSE;
  if (frame.error() != ERROR_SUCCESS) return frame.error();
  if (shown.error() != ERROR_SUCCESS) return shown.error();
  return frameClosed && shownClosed ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

// Creates `path` where no file has that name yet; ERROR_FILE_EXISTS where one has.
DWORD Create(const std::wstring& path, HANDLE& file) {
  file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
  return file == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The user's Pictures folder, made where it is missing; empty where it cannot be, after one
// line on standard error naming it.
std::wstring PicturesFolder() {
  wchar_t* known = nullptr;
  const HRESULT found = SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_CREATE, nullptr, &known);
  std::wstring folder = SUCCEEDED(found) && known != nullptr ? known : L"";
  CoTaskMemFree(known);
  if (!folder.empty()) return folder;
  known = nullptr;
  const bool named =
      SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_DONT_VERIFY, nullptr, &known)) &&
      known != nullptr;
  const std::string where = named ? " " + Utf8(known) : "";
  CoTaskMemFree(known);
  Fail("cannot find or make your Pictures folder" + where + ": " +
       Reason(static_cast<DWORD>(found)));
  return folder;
}

// Both files under the first names of the time that neither has; files left half-written
// (a full disk) are taken away again.
void Save(const ShotSlot& slot) {
  const std::wstring folder = PicturesFolder();
  if (folder.empty()) return;
  for (int attempt = 1; attempt <= kShotAttempts; ++attempt) {
    const ShotNames names = ShotNamesAt(slot.when, attempt);
    const std::wstring framePath = folder + L"\\" + Wide(names.frame);
    const std::wstring shownPath = folder + L"\\" + Wide(names.shown);
    HANDLE frameFile = INVALID_HANDLE_VALUE;
    HANDLE shownFile = INVALID_HANDLE_VALUE;
    DWORD code = Create(framePath, frameFile);
    if (code == ERROR_FILE_EXISTS) continue;
    if (code == ERROR_SUCCESS) {
      code = Create(shownPath, shownFile);
      if (code != ERROR_SUCCESS) {
        CloseHandle(frameFile);
        DeleteFileW(framePath.c_str());
        if (code == ERROR_FILE_EXISTS) continue;
      }
    }
    if (code == ERROR_SUCCESS) {
      code = WritePictures(slot, frameFile, shownFile);
      if (code != ERROR_SUCCESS) {
        DeleteFileW(framePath.c_str());
        DeleteFileW(shownPath.c_str());
      }
    }
    if (code != ERROR_SUCCESS) {
      Fail("cannot write the picture in " + Utf8(folder) + ": " + Reason(code));
      return;
    }
    shots.lastFrame = framePath;
    shots.lastShown = shownPath;
    std::printf("saved %s and %s\n", Utf8(framePath).c_str(), Utf8(shownPath).c_str());
    std::fflush(stdout);
    return;
  }
  Fail("every name for a picture of this second is taken in " + Utf8(folder));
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
  }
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
  if (shots.worker != nullptr) return;
  InitializeSRWLock(&shots.lock);
  shots.row.assign(1 + static_cast<std::size_t>(kScaleMaxOutputWidth) * kPngBytesPerPixel, 0);
  shots.chunk.assign(kChunkBytes, 0);
  shots.deflaterReady = deflateInit(&shots.deflater, Z_DEFAULT_COMPRESSION) == Z_OK;
  shots.wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  shots.release = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  if (!shots.deflaterReady || shots.wake == nullptr || shots.release == nullptr) return;
  shots.worker = CreateThread(nullptr, 0, SaveThread, nullptr, 0, nullptr);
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
    Fail("the picture cannot be saved: its thread could not be made");
    return;
  }
  if (outputWidth > kScaleMaxOutputWidth) {
    Fail("the picture cannot be saved: the output is wider than any it can write");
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
    Fail("still saving the pictures asked for before; this one is left out");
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

long ShotsPending() { return InterlockedCompareExchange(&shots.pending, 0, 0); }

void ShotLastFiles(std::wstring& frame, std::wstring& shown) {
  frame = shots.lastFrame;
  shown = shots.lastShown;
}

}  // namespace plat::win32
