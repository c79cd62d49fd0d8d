// The display module on the headless back end: frame transfer at the surface's pitch
// (32-bit and indexed), the palette, the flip and its retries, lost surfaces, and the
// readout's device context.
// The program keeps its modules' state (window, readout, frame counter) for the life of the
// process and cannot reset it: run without a filter, each test runs in a child process.
#include "display/display.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "display/settings.h"
#include "platform/headless/controls.h"
#include "platform/platform.h"

namespace {

constexpr std::uint8_t kCanary = 0xA5;
constexpr std::size_t kRowBytes = static_cast<std::size_t>(SCREEN_WIDTH) * 4;  // on the surface

// Value of frame-buffer pixel (x, y): 32-bit pixels, or palette indices in 8-bit mode.
std::uint32_t SourcePixel(int x, int y) {
  if (SCREEN_BPP == 8) return static_cast<std::uint32_t>(x * 7 + y * 3) & 0xFF;
  return static_cast<std::uint32_t>(x) << 12 ^ static_cast<std::uint32_t>(y) ^ 0x00800000u;
}

// What that pixel must become on the surface: itself, or its grey-ramp palette entry.
std::uint32_t ShownPixel(int x, int y) {
  if (SCREEN_BPP == 8) return 0xFF000000u + SourcePixel(x, y) * 0x010101u;
  return SourcePixel(x, y);
}

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// A window, the process-wide buffers and the display, as WinMain would set them up.
class Display : public ::testing::Test {
 protected:
  void SetUpDisplay(int pitch) {
    headless::SetPitch(pitch);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = PlainProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "display-test";
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    window_ = CreateWindowExA(0, "display-test", "display-test", WS_POPUP, 0, 0, 640, 480, nullptr,
                              nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(window_, nullptr);
    ShowWindow(window_, SW_SHOWDEFAULT);

    if (SCREEN_BPP == 8) {
      DDRAW_SetPalette(nullptr);
      staging_.resize(static_cast<std::size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT);
      g_stagingBuffer = staging_.data();
    }
    frame_.assign(static_cast<std::size_t>(FRAME_BYTES), 0);
    g_frameBuffer = frame_.data();
    ASSERT_EQ(DDRAW_Init(SCREEN_WIDTH, SCREEN_HEIGHT, 32, window_), 1);
    ASSERT_TRUE(headless::MessageBoxes().empty());
  }
  void SetUp() override { SetUpDisplay(0); }

  void FillFrame() {
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
      for (int x = 0; x < SCREEN_WIDTH; ++x) {
        const std::uint32_t value = SourcePixel(x, y);
        const std::size_t at = static_cast<std::size_t>(y) * FRAME_ROW_BYTES;
        if (SCREEN_BPP == 8) {
          frame_[at + static_cast<std::size_t>(x)] = static_cast<unsigned char>(value);
        } else {
          std::memcpy(&frame_[at + static_cast<std::size_t>(x) * 4], &value, 4);
        }
      }
    }
  }

  // Fills the whole back buffer, row padding included, with the canary byte.
  void PaintBackBuffer() {
    pitch_ = DDRAW_GetPitch();
    ASSERT_GE(pitch_, static_cast<std::int32_t>(kRowBytes));
    auto* bytes = static_cast<std::uint8_t*>(DDRAW_Lock());
    ASSERT_NE(bytes, nullptr);
    std::memset(bytes, kCanary, static_cast<std::size_t>(pitch_) * SCREEN_HEIGHT);
    DDRAW_Unlock();
  }

  // The back buffer's bytes, row padding included.
  std::vector<std::uint8_t> BackBuffer() {
    auto* bytes = static_cast<std::uint8_t*>(DDRAW_Lock());
    EXPECT_NE(bytes, nullptr);
    if (bytes == nullptr) return {};
    std::vector<std::uint8_t> copy(bytes, bytes + static_cast<std::size_t>(pitch_) * SCREEN_HEIGHT);
    DDRAW_Unlock();
    return copy;
  }

  // Checks every row against the frame and every padding byte against the canary.
  void ExpectFrameAtPitch(const std::vector<std::uint8_t>& surface) {
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
      const std::uint8_t* row = surface.data() + static_cast<std::size_t>(y) * pitch_;
      for (int x = 0; x < SCREEN_WIDTH; ++x) {
        std::uint32_t value;
        std::memcpy(&value, row + static_cast<std::size_t>(x) * 4, 4);
        ASSERT_EQ(value, ShownPixel(x, y)) << "pixel (" << x << ", " << y << ")";
      }
      for (std::size_t i = kRowBytes; i < static_cast<std::size_t>(pitch_); ++i) {
        ASSERT_EQ(row[i], kCanary) << "padding byte " << i << " of row " << y << " written";
      }
    }
  }

  HWND window_ = nullptr;
  std::vector<unsigned char> frame_;
  std::vector<std::uint32_t> staging_;
  std::int32_t pitch_ = 0;
};

// Rows land at the surface's pitch and the bytes between a row's end and the next row
// are left as they were, whatever the pitch.
class CopyAtPitch : public Display, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override { SetUpDisplay(GetParam()); }
};

TEST_P(CopyAtPitch, WritesRowsAndLeavesThePaddingAlone) {
  PaintBackBuffer();
  if (GetParam() != 0) {
    EXPECT_EQ(pitch_, GetParam());
  }
  FillFrame();
  const plat::CallCounts before = headless::Counts();
  DDRAW_CopyFrame();
  EXPECT_EQ(headless::Counts().locks - before.locks, 2);  // pitch, then address
  EXPECT_EQ(headless::Counts().unlocks - before.unlocks, 2);
  ExpectFrameAtPitch(BackBuffer());
}

INSTANTIATE_TEST_SUITE_P(Pitches, CopyAtPitch,
                         ::testing::Values(0 /* the back end's default, wider than a row */,
                                           static_cast<int>(kRowBytes), 2048, 1283 * 4));

TEST_F(Display, FailedLocksCopyNothingAndUnlockNothing) {
  PaintBackBuffer();
  FillFrame();
  const plat::CallCounts before = headless::Counts();
  headless::FailTimes(plat::FaultPoint::Lock, 2);
  DDRAW_CopyFrame();
  EXPECT_EQ(headless::Counts().locks - before.locks, 2);
  EXPECT_EQ(headless::Counts().unlocks, before.unlocks);
  for (std::uint8_t byte : BackBuffer()) ASSERT_EQ(byte, kCanary);
}

// The pitch lock meets a lost surface: the surfaces are restored, and the address lock
// then copies the frame at its own pitch.
TEST_F(Display, LostSurfaceIsRestoredAndTheFrameCopied) {
  PaintBackBuffer();
  FillFrame();
  headless::LoseSurfaces();
  DDRAW_CopyFrame();
  std::vector<std::uint8_t> surface = BackBuffer();
  for (int y = 0; y < SCREEN_HEIGHT; ++y) {
    std::uint32_t first;
    std::memcpy(&first, surface.data() + static_cast<std::size_t>(y) * pitch_, 4);
    ASSERT_EQ(first, ShownPixel(0, y)) << "row " << y;
  }
}

struct FlipCase {
  const char* name;
  void (*arrange)();
  HRESULT answer;  // what DDRAW_Flip returns
  int flipCalls;   // Flip calls it makes
  int presents;    // frames it shows
};

void PrintTo(const FlipCase& c, std::ostream* os) { *os << c.name; }

class FlipAnswers : public Display, public ::testing::WithParamInterface<FlipCase> {};

TEST_P(FlipAnswers, AsTheSurfaceDoes) {
  const FlipCase& c = GetParam();
  c.arrange();
  const plat::CallCounts before = headless::Counts();
  EXPECT_EQ(DDRAW_Flip(), c.answer);
  EXPECT_EQ(headless::Counts().flips - before.flips, c.flipCalls);
  EXPECT_EQ(headless::Counts().presents - before.presents, c.presents);
  // Whatever happened, the next flip shows a frame.
  EXPECT_EQ(DDRAW_Flip(), DD_OK);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FlipAnswers,
    ::testing::Values(FlipCase{"Accepted", [] {}, DD_OK, 1, 1},
                      FlipCase{"StillDrawingIsRetried", [] { headless::FlipStillDrawing(3); },
                               DD_OK, 4, 1},
                      FlipCase{"OtherFailureIsReturnedAtOnce",
                               [] { headless::FailOnce(plat::FaultPoint::Flip, DDERR_GENERIC); },
                               DDERR_GENERIC, 1, 0},
                      FlipCase{"LostIsReturnedAndRestored", [] { headless::LoseSurfaces(); },
                               DDERR_SURFACELOST, 1, 0}),
    [](const ::testing::TestParamInfo<FlipCase>& p) { return std::string(p.param.name); });

TEST_F(Display, ReadoutWithoutADeviceContextStillFlips) {
  DDRAW_ToggleFps();
  DDRAW_Flip();
  const plat::CallCounts before = headless::Counts();
  headless::FailOnce(plat::FaultPoint::GetDC);
  EXPECT_EQ(DDRAW_Flip(), DD_OK);
  EXPECT_EQ(headless::Counts().textOuts, before.textOuts);
  EXPECT_EQ(headless::Counts().releaseDCs, before.releaseDCs);
  EXPECT_EQ(headless::Counts().presents - before.presents, 1);
  DDRAW_Flip();
  EXPECT_EQ(headless::Counts().textOuts, before.textOuts + 1);
  EXPECT_EQ(headless::Counts().releaseDCs, before.releaseDCs + 1);
}

TEST_F(Display, ToggleTwiceLeavesTheReadoutAsItWas) {
  const int before = headless::Counts().textOuts;
  DDRAW_ToggleFps();
  DDRAW_ToggleFps();
  DDRAW_Flip();
  EXPECT_EQ(headless::Counts().textOuts, before);
}

// The palette of the indexed mode: the grey ramp by default, or a table copied as it is.
TEST(Palette, DefaultIsTheGreyRampWithAnOpaqueTopByte) {
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT, 0);
  indices[1] = 128;
  indices[2] = 255;
  indices.back() = 1;
  std::vector<std::uint32_t> pixels(indices.size(), 0x12345678u);
  DDRAW_SetPalette(nullptr);
  DDRAW_ExpandIndexed(pixels.data(), indices.data());
  EXPECT_EQ(pixels[0], 0xFF000000u);
  EXPECT_EQ(pixels[1], 0xFF808080u);
  EXPECT_EQ(pixels[2], 0xFFFFFFFFu);
  EXPECT_EQ(pixels.back(), 0xFF010101u);
}

TEST(Palette, GivenTableIsCopiedEntryForEntry) {
  std::vector<std::uint32_t> table(DDRAW_PALETTE_SIZE);
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i] = static_cast<std::uint32_t>(i) * 0x01020304u;
  }
  DDRAW_SetPalette(table.data());
  const std::uint32_t kept = table[200];
  table[200] = 0;  // later changes must not reach the palette
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT);
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint8_t>(i * 13);
  std::vector<std::uint32_t> pixels(indices.size());
  DDRAW_ExpandIndexed(pixels.data(), indices.data());
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const std::uint8_t index = indices[i];
    ASSERT_EQ(pixels[i], index == 200 ? kept : table[index]) << "pixel " << i;
  }
}

}  // namespace
