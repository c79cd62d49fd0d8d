// The display module: DirectDraw set-up, frame transfer, readout and page flip.
#include "display/display.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "display/settings.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define DDRAW_COPY_SSE2 1
#else
#define DDRAW_COPY_SSE2 0
#endif

namespace {

// Text of each set-up step's message box, shown when that step fails.
const char* const TEXT_CREATE = "Could not create Direct Draw Instance\n";
const char* const TEXT_COOPERATE = "Could not take control of the screen\n";
const char* const TEXT_MODE = "Video mode not found\n";
const char* const TEXT_PRIMARY = "Could not create the primary surface\n";
const char* const TEXT_BACK = "Could not get the back surface\n";
const char* const CAPTION_ERROR = "Error";

// The readout is measured when more than this many milliseconds have passed.
constexpr DWORD MEASURE_INTERVAL_MS = 1000;
// White, the colour of the readout text.
constexpr COLORREF READOUT_COLOUR = RGB(255, 255, 255);

LPDIRECTDRAW7 directDraw = nullptr;         // the DirectDraw object
LPDIRECTDRAWSURFACE7 primary = nullptr;     // visible surface of the flip chain
LPDIRECTDRAWSURFACE7 backBuffer = nullptr;  // the surface every frame is drawn into

std::uint32_t palette[DDRAW_PALETTE_SIZE] = {};  // indexed mode: index -> 32-bit pixel
std::int32_t lockPitch = 0;  // pitch reported by the latest successful DDRAW_Lock

std::int32_t fpsOverlay = 0;  // 1 while the readout is on
// Flips since the last measurement, or since DDRAW_Init. Unsigned, so that it wraps
// after 2^32 flips instead of overflowing while the readout stays off.
std::uint32_t frameCount = 0;
DWORD measureStart = 0;                  // tick of the last measurement, or of DDRAW_Init
float frameRate = 0.0f;                  // frames per second found by the last measurement
char readout[DDRAW_READOUT_BYTES] = {};  // text of the latest readout drawn

// A lost surface (the screen was taken away) is restored through the primary surface,
// which restores its whole flip chain: the call that met the loss still fails as it came,
// and the calls after it find the surfaces usable again instead of lost for good.
void RestoreIfLost(HRESULT result) {
  if (result == DDERR_SURFACELOST) {
    primary->Restore();
  }
}

// Locks the whole back buffer without waiting; fills `description` on success.
bool LockBackBuffer(DDSURFACEDESC2& description) {
  std::memset(&description, 0, sizeof description);
  description.dwSize = sizeof description;
  const HRESULT result = backBuffer->Lock(nullptr, &description, 0, nullptr);
  RestoreIfLost(result);
  return result == DD_OK;
}

// Copies one row of the frame into the back buffer, or the whole frame where its rows have no
// gap. A copy of a size known when building is turned by the compiler into a string
// instruction, which some processors run at a fraction of their speed for such short rows,
// and the C library's copy of a whole frame can be one as well, as slow on some processors
// where source and destination lie a few bytes apart modulo 4096; 64 bytes a step in vector
// registers are fast on all.
void CopyRow(unsigned char* destination, const unsigned char* source, std::size_t bytes) {
#if DDRAW_COPY_SSE2
  const auto load = [source](std::size_t i) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
  };
  const auto store = [destination](std::size_t i, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i), v);
  };
  std::size_t i = 0;
  for (; i + 64 <= bytes; i += 64) {
    const __m128i a = load(i), b = load(i + 16), c = load(i + 32), d = load(i + 48);
    store(i, a);
    store(i + 16, b);
    store(i + 32, c);
    store(i + 48, d);
  }
  for (; i + 16 <= bytes; i += 16) store(i, load(i));
  for (; i < bytes; ++i) destination[i] = source[i];
#else
  std::memcpy(destination, source, bytes);
#endif
}

int Fail(HWND window, const char* text) {
  MessageBoxA(window, text, CAPTION_ERROR, MB_OK);
  return 0;
}

// Measures the frame rate once more than a second has passed since the last time.
void MeasureIfDue() {
  // The time since the start is compared, not the clock with start + 1000: the two agree
  // except near the clock's wrap, where the sum wraps first and would measure every frame
  // over next to no time.
  if (static_cast<DWORD>(GetTickCount() - measureStart) <= MEASURE_INTERVAL_MS) {
    return;
  }
  const float product = static_cast<float>(frameCount) * 1000.0f;
  const DWORD elapsed = static_cast<DWORD>(GetTickCount() - measureStart);
  frameCount = 0;
  frameRate = product / static_cast<float>(elapsed);
  measureStart = GetTickCount();
}

// Writes the readout over the top-left corner of the back buffer.
void DrawReadout() {
  HDC dc = nullptr;
  if (backBuffer->GetDC(&dc) != DD_OK) {
    return;
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, READOUT_COLOUR);
  std::snprintf(readout, sizeof readout, "%3.1f fps", static_cast<double>(frameRate));
  TextOutA(dc, 0, 0, readout, static_cast<int>(std::strlen(readout)));
  backBuffer->ReleaseDC(dc);
}

}  // namespace

int DDRAW_Init(std::int32_t width, std::int32_t height, std::int32_t bpp, HWND window) {
  if (DirectDrawCreateEx(nullptr, reinterpret_cast<LPVOID*>(&directDraw), IID_IDirectDraw7,
                         nullptr) != DD_OK) {
    return Fail(window, TEXT_CREATE);
  }
  if (directDraw->SetCooperativeLevel(
          window, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE | DDSCL_ALLOWMODEX) != DD_OK) {
    return Fail(window, TEXT_COOPERATE);
  }
  if (directDraw->SetDisplayMode(static_cast<DWORD>(width), static_cast<DWORD>(height),
                                 static_cast<DWORD>(bpp), 0, 0) != DD_OK) {
    return Fail(window, TEXT_MODE);
  }

  DDSURFACEDESC2 description;
  std::memset(&description, 0, sizeof description);
  description.dwSize = sizeof description;
  description.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  description.dwBackBufferCount = 1;
  description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  if (directDraw->CreateSurface(&description, &primary, nullptr) != DD_OK) {
    return Fail(window, TEXT_PRIMARY);
  }

  DDSCAPS2 caps;
  std::memset(&caps, 0, sizeof caps);
  caps.dwCaps = DDSCAPS_BACKBUFFER;
  if (primary->GetAttachedSurface(&caps, &backBuffer) != DD_OK) {
    return Fail(window, TEXT_BACK);
  }

  measureStart = GetTickCount();
  frameCount = 0;
  return 1;
}

std::int32_t DDRAW_GetPitch() {
  DDSURFACEDESC2 description;
  if (!LockBackBuffer(description)) {
    return 0;
  }
  const std::int32_t pitch = static_cast<std::int32_t>(description.lPitch);
  backBuffer->Unlock(nullptr);
  return pitch;
}

void* DDRAW_Lock() {
  DDSURFACEDESC2 description;
  if (!LockBackBuffer(description)) {
    return nullptr;
  }
  lockPitch = static_cast<std::int32_t>(description.lPitch);
  return description.lpSurface;
}

HRESULT DDRAW_Unlock() { return backBuffer->Unlock(nullptr); }

void DDRAW_CopyFrame() {
  std::int32_t pitch = DDRAW_GetPitch();
  auto* destination = static_cast<unsigned char*>(DDRAW_Lock());
  if (destination == nullptr) {
    return;
  }
  // The pitch lock can fail where the address lock then succeeds; a pitch of 0 would
  // pile every row onto the top one, so the address lock's own pitch is used instead.
  if (pitch == 0) {
    pitch = lockPitch;
  }

  const unsigned char* source = g_frameBuffer;
  std::size_t rowBytes = static_cast<std::size_t>(FRAME_ROW_BYTES);
  if constexpr (SCREEN_BPP == 8) {
    DDRAW_ExpandIndexed(g_stagingBuffer, g_frameBuffer);
    source = reinterpret_cast<const unsigned char*>(g_stagingBuffer);
    rowBytes = static_cast<std::size_t>(SCREEN_WIDTH) * sizeof(std::uint32_t);
  }
  if (pitch == static_cast<std::int32_t>(rowBytes)) {
    // Rows without a gap between them: the whole frame is one block.
    CopyRow(destination, source, rowBytes * SCREEN_HEIGHT);
  } else {
    for (std::int32_t y = 0; y < SCREEN_HEIGHT; ++y) {
      CopyRow(destination + static_cast<std::ptrdiff_t>(y) * pitch,
              source + static_cast<std::size_t>(y) * rowBytes, rowBytes);
    }
  }
  DDRAW_Unlock();
}

void DDRAW_ExpandIndexed(std::uint32_t* destination, const std::uint8_t* source) {
  const std::int32_t count = SCREEN_WIDTH * SCREEN_HEIGHT;
  for (std::int32_t i = 0; i < count; ++i) {
    destination[i] = palette[source[i]];
  }
}

void DDRAW_SetPalette(const std::uint32_t* table) {
  if (table != nullptr) {
    std::memcpy(palette, table, sizeof palette);
    return;
  }
  for (std::uint32_t i = 0; i < DDRAW_PALETTE_SIZE; ++i) {
    palette[i] = 0xFF000000u + i * 0x010101u;
  }
}

HRESULT DDRAW_Flip() {
  ++frameCount;
  if (fpsOverlay == 1) {
    MeasureIfDue();
    DrawReadout();
  }
  HRESULT result;
  do {
    result = primary->Flip(nullptr, 0);
  } while (result == DDERR_WASSTILLDRAWING);
  RestoreIfLost(result);
  return result;
}

void DDRAW_ToggleFps() { fpsOverlay = fpsOverlay == 0 ? 1 : 0; }

const char* DDRAW_LastReadout() { return readout; }
