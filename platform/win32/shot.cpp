// F12's pictures, saved off the frame's path: the key copies the frame shown last and hands
// it to a thread of their own, which scales it as it is shown, encodes both pictures as PNG
// with the system's own encoder (WIC), and writes them in the user's Pictures folder under
// names no file has yet. One line on standard output names the files; a failure is one line
// on standard error, and the demo goes on either way. The thread is made once, with the
// display and before any flip chain: under Wine's GDI renderer a thread made later breaks
// the flips of an exclusive chain (they read past the front buffer).
#include "platform/kit/shot.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <new>
#include <vector>

#include "platform/win32/internal.h"

// After <windows.h>, which they build on: known folders, COM streams, the PNG encoder.
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>
#include <wincodec.h>

namespace plat::win32 {
namespace {

// A PNG file of ours: 24-bit RGB, rows in the encoder's blue, green, red order.
constexpr int kPngBytesPerPixel = 3;

struct ShotJob {
  std::vector<std::uint32_t> frame;  // the frame as composed, rows without a gap
  int width;
  int height;
  int outputWidth;  // the output it was shown on
  int outputHeight;
  Presentation presentation;  // how it was shown there
  std::tm when;               // local time of the key press, for the names
};

struct ShotState {
  HANDLE worker;               // the thread that saves, once made
  HANDLE wake;                 // signalled when a job waits in `queue`
  HANDLE release;              // signalled while saves may go on (the tests hold them)
  SRWLOCK lock;                // guards `queue`
  std::deque<ShotJob*> queue;  // the saves asked for, oldest first
  LONG pending;                // saves asked for and not yet ended
  std::wstring lastFrame;      // the files of the last save written, for the tests
  std::wstring lastShown;
};

ShotState shots = {nullptr, nullptr, nullptr, SRWLOCK_INIT, {}, 0, {}, {}};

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

// One picture as a PNG file's bytes, by the system's encoder; empty where it failed.
std::vector<std::uint8_t> EncodePng(IWICImagingFactory* factory, const std::uint32_t* pixels,
                                    int width, int height, HRESULT& result) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * kPngBytesPerPixel);
  for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
    rgb[i * 3] = static_cast<std::uint8_t>(pixels[i]);
    rgb[i * 3 + 1] = static_cast<std::uint8_t>(pixels[i] >> 8);
    rgb[i * 3 + 2] = static_cast<std::uint8_t>(pixels[i] >> 16);
  }
  IStream* stream = nullptr;
  IWICBitmapEncoder* encoder = nullptr;
  IWICBitmapFrameEncode* frame = nullptr;
  IPropertyBag2* options = nullptr;
  std::vector<std::uint8_t> bytes;
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  result = CreateStreamOnHGlobal(nullptr, TRUE, &stream);
  if (SUCCEEDED(result))
    result = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder);
  if (SUCCEEDED(result)) result = encoder->Initialize(stream, WICBitmapEncoderNoCache);
  if (SUCCEEDED(result)) result = encoder->CreateNewFrame(&frame, &options);
  if (SUCCEEDED(result)) result = frame->Initialize(options);
  if (SUCCEEDED(result))
    result = frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height));
  if (SUCCEEDED(result)) result = frame->SetPixelFormat(&format);
  if (SUCCEEDED(result) && format != GUID_WICPixelFormat24bppBGR)
    result = WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
  if (SUCCEEDED(result)) {
    result =
        frame->WritePixels(static_cast<UINT>(height), static_cast<UINT>(width * kPngBytesPerPixel),
                           static_cast<UINT>(rgb.size()), rgb.data());
  }
  if (SUCCEEDED(result)) result = frame->Commit();
  if (SUCCEEDED(result)) result = encoder->Commit();
  STATSTG status;
  if (SUCCEEDED(result)) result = stream->Stat(&status, STATFLAG_NONAME);
  HGLOBAL memory = nullptr;
  if (SUCCEEDED(result)) result = GetHGlobalFromStream(stream, &memory);
  if (SUCCEEDED(result)) {
    const void* start = GlobalLock(memory);
    if (start != nullptr) {
      const auto* first = static_cast<const std::uint8_t*>(start);
      bytes.assign(first, first + status.cbSize.QuadPart);
      GlobalUnlock(memory);
    } else {
      result = HRESULT_FROM_WIN32(GetLastError());
    }
  }
  if (options != nullptr) options->Release();
  if (frame != nullptr) frame->Release();
  if (encoder != nullptr) encoder->Release();
  if (stream != nullptr) stream->Release();
  return bytes;
}

// Creates `path` where no file has that name yet; ERROR_FILE_EXISTS where one has.
DWORD Create(const std::wstring& path, HANDLE& file) {
  file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
  return file == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
}

// Writes the bytes and closes the file.
DWORD Write(HANDLE file, const std::vector<std::uint8_t>& bytes) {
  DWORD count = 0;
  const bool written =
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &count, nullptr) != FALSE &&
      count == bytes.size();
  const DWORD code = written ? ERROR_SUCCESS : GetLastError();
  const bool closed = CloseHandle(file) != FALSE;
  if (code != ERROR_SUCCESS) return code;
  return closed ? ERROR_SUCCESS : GetLastError();
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Both files under the first names of the time that neither has; files left half-written
// (a full disk) are taken away again.
void WriteBoth(const std::wstring& folder, const ShotJob& job,
               const std::vector<std::uint8_t>& frame, const std::vector<std::uint8_t>& shown) {
  for (int attempt = 1; attempt <= kShotAttempts; ++attempt) {
    const ShotNames names = ShotNamesAt(job.when, attempt);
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
      const DWORD frameCode = Write(frameFile, frame);
      const DWORD shownCode = Write(shownFile, shown);
      code = frameCode != ERROR_SUCCESS ? frameCode : shownCode;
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

void Save(const ShotJob& job) {
  const std::wstring folder = PicturesFolder();
  if (folder.empty()) return;
  std::vector<std::uint32_t> shown(static_cast<std::size_t>(job.outputWidth) * job.outputHeight);
  ScaleScratch scratch;
  const ScaleSource source{reinterpret_cast<const std::uint8_t*>(job.frame.data()), job.width,
                           job.height, job.width * kBytesPerPixel};
  const ScaleOutput output{reinterpret_cast<std::uint8_t*>(shown.data()), job.outputWidth,
                           job.outputHeight, job.outputWidth * kBytesPerPixel};
  ScaleToOutput(source, output, job.presentation, scratch);

  IWICImagingFactory* factory = nullptr;
  HRESULT result = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IWICImagingFactory, reinterpret_cast<void**>(&factory));
  std::vector<std::uint8_t> frameFile, shownFile;
  if (SUCCEEDED(result))
    frameFile = EncodePng(factory, job.frame.data(), job.width, job.height, result);
  if (SUCCEEDED(result)) {
    shownFile = EncodePng(factory, shown.data(), job.outputWidth, job.outputHeight, result);
  }
  if (factory != nullptr) factory->Release();
  if (FAILED(result)) {
    Fail("the picture could not be encoded as PNG: " + Reason(static_cast<DWORD>(result)));
    return;
  }
  WriteBoth(folder, job, frameFile, shownFile);
}

ShotJob* NextJob() {
  AcquireSRWLockExclusive(&shots.lock);
  ShotJob* job = nullptr;
  if (!shots.queue.empty()) {
    job = shots.queue.front();
    shots.queue.pop_front();
  }
  ReleaseSRWLockExclusive(&shots.lock);
  return job;
}

DWORD WINAPI SaveThread(void*) {
  const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  for (;;) {
    WaitForSingleObject(shots.wake, INFINITE);
    while (ShotJob* job = NextJob()) {
      WaitForSingleObject(shots.release, INFINITE);
      Save(*job);
      delete job;
      InterlockedDecrement(&shots.pending);
    }
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return 0;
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

void ShotSave(const ScaleSource& frame, int outputWidth, int outputHeight,
              const Presentation& presentation) {
  ShotJob* job = new (std::nothrow) ShotJob;
  if (job == nullptr) {
    Fail("no memory to save the picture in");
    return;
  }
  job->width = frame.width;
  job->height = frame.height;
  job->outputWidth = outputWidth;
  job->outputHeight = outputHeight;
  job->presentation = presentation;
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  job->when = local != nullptr ? *local : std::tm{};
  job->frame.resize(static_cast<std::size_t>(frame.width) * frame.height);
  for (int y = 0; y < frame.height; ++y) {
    std::memcpy(&job->frame[static_cast<std::size_t>(y) * frame.width],
                frame.pixels + static_cast<std::ptrdiff_t>(y) * frame.pitch,
                static_cast<std::size_t>(frame.width) * kBytesPerPixel);
  }
  if (shots.worker == nullptr) {
    delete job;
    Fail("the picture cannot be saved: there is no thread to save it");
    return;
  }
  InterlockedIncrement(&shots.pending);
  AcquireSRWLockExclusive(&shots.lock);
  shots.queue.push_back(job);
  ReleaseSRWLockExclusive(&shots.lock);
  SetEvent(shots.wake);
}

void ShotStart() {
  if (shots.worker != nullptr) return;
  shots.wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  shots.release = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  if (shots.wake == nullptr || shots.release == nullptr) return;
  shots.worker = CreateThread(nullptr, 0, SaveThread, nullptr, 0, nullptr);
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
