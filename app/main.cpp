// The program's entry: start-up in a fixed order, then the main loop.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/settings.h"
#include "app/window.h"
#include "display/display.h"
#include "effects/ffx.h"

namespace {

// Exit code of a start-up failure; a normal end returns the quit message's code.
constexpr int EXIT_STARTUP_FAILED = 1;

// Tells which start-up step failed, after any message of that step's own.
int StartupFailed(const char* step) {
  MessageBoxA(nullptr, step, "ERROR", MB_OK | MB_ICONWARNING);
  return EXIT_STARTUP_FAILED;
}

// Names the cause of a start-up failure in one line on standard error, beside the box that
// names only the step; written first, so that it is there while the box waits.
void ReportCause(const char* cause) { std::fprintf(stderr, "%s\n", cause); }

// Says that memory ran out for a buffer and how much was asked; false, for the failed step.
bool OutOfMemory(const char* buffer, std::size_t bytes) {
  char cause[96];
  std::snprintf(cause, sizeof cause, "out of memory: the %s needs %lu bytes", buffer,
                static_cast<unsigned long>(bytes));
  ReportCause(cause);
  return false;
}

// Allocates the frame buffer (and the staging buffer of the indexed mode) and zeroes
// the frame buffer. False when an allocation failed.
bool AllocateBuffers() {
  if constexpr (SCREEN_BPP == 8) {
    DDRAW_SetPalette(nullptr);
    const std::size_t stagingBytes =
        static_cast<std::size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT * sizeof(std::uint32_t);
    g_stagingBuffer = static_cast<std::uint32_t*>(std::malloc(stagingBytes));
    if (g_stagingBuffer == nullptr) {
      return OutOfMemory("indexed staging buffer", stagingBytes);
    }
  }
  g_frameBuffer = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(FRAME_BYTES)));
  if (g_frameBuffer == nullptr) {
    return OutOfMemory("frame buffer", static_cast<std::size_t>(FRAME_BYTES));
  }
  std::memset(g_frameBuffer, 0, static_cast<std::size_t>(FRAME_BYTES));
  return true;
}

std::uint32_t indexedFrames = 0;  // indexed mode: frames drawn so far (wraps at 2^32)

// The composition is laid out for 32-bit pixels only, so the indexed mode draws a grey
// ramp of palette indices instead, moved one step to the left each frame.
[[maybe_unused]] void DrawIndexedRamp(unsigned char* frame) {
  for (std::int32_t y = 0; y < SCREEN_HEIGHT; ++y) {
    unsigned char* row = frame + static_cast<std::size_t>(y) * FRAME_ROW_BYTES;
    for (std::int32_t x = 0; x < SCREEN_WIDTH; ++x) {
      row[x] = static_cast<unsigned char>(static_cast<std::uint32_t>(x + y) + indexedFrames);
    }
  }
  ++indexedFrames;
}

// One frame: compose, copy into the back buffer, show.
void ProduceFrame() {
  if constexpr (SCREEN_BPP == 32) {
    FFX_Render(reinterpret_cast<std::uint32_t*>(g_frameBuffer));
  } else {
    DrawIndexedRamp(g_frameBuffer);
  }
  DDRAW_CopyFrame();
  DDRAW_Flip();
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  if (!WIN_Init(instance, showCommand)) {
    return StartupFailed("WIN_Init");
  }
  if (!AllocateBuffers()) {
    return EXIT_STARTUP_FAILED;
  }
  // The indexed mode still shows its frames on a 32-bit display.
  const std::int32_t displayBpp = SCREEN_BPP == 8 ? 32 : SCREEN_BPP;
  if (!DDRAW_Init(SCREEN_WIDTH, SCREEN_HEIGHT, displayBpp, g_mainWindow)) {
    return StartupFailed("DDRAW_Init");
  }
  if (!FFX_Init()) {
    ReportCause(FFX_GetInitError());
    return StartupFailed("FFX_Init");
  }

  // Each pass handles one message, or produces one frame, or waits for a message.
  MSG message{};
  bool done = false;
  while (!done) {
    if (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
      if (GetMessageA(&message, nullptr, 0, 0) == 0) {
        done = true;
      }
      TranslateMessage(&message);
      DispatchMessageA(&message);
    } else if (g_active != 0) {
      ProduceFrame();
    } else {
      WaitMessage();
    }
  }
  return static_cast<int>(message.wParam);
}
