// The controls of headless runs: the clock that follows the flips, the script of
// input at flips, records of frames and their PNG form.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/platform/fixture.h"
#include "png/pngio.h"

namespace {

// Gives each test a window and a flip chain on it. The ASSERT in SetUp returns early on a null
// window, so the chain is never made without one.
class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = fixture::MakeWindow();
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOWDEFAULT);
    fixture::MakeChain(window, chain);
  }
  // A failed ASSERT leaves only this helper; the test that called it goes on.
  void Flip() { ASSERT_EQ(chain.primary->Flip(nullptr, 0), DD_OK); }
  HWND window = nullptr;
  fixture::Chain chain;
};

TEST_F(HeadlessTest, TheClockAdvancesOneRefreshPerFlipWithoutDrift) {
  headless::SetClock(5000);
  headless::SetClockPerFlip(true);
  // Each value is 5000 + floor(n * 1000 / 60): 16 ms after one flip, 33 after two, 983 after 59.
  // Adding a rounded 16 ms per flip would give 5960 after 60 flips instead of 6000.
  const struct {
    int flips;         // total flips so far
    std::uint32_t ms;  // clock after them
  } table[] = {{1, 5016},  {2, 5033},    {3, 5050},     {59, 5983},
               {60, 6000}, {600, 15000}, {6000, 105000}};
  int done = 0;
  for (const auto& row : table) {
    // The count carries over from row to row, since the table holds totals: the second row adds
    // one flip, the last 5400.
    while (done < row.flips) {
      Flip();
      ++done;
    }
    EXPECT_EQ(headless::Clock(), row.ms) << row.flips << " flips";
    EXPECT_EQ(GetTickCount(), row.ms);
  }
  // Switching it off keeps the time reached, and the next flip no longer moves it.
  headless::SetClockPerFlip(false);
  Flip();
  EXPECT_EQ(GetTickCount(), 105000u);
}

TEST_F(HeadlessTest, ScriptedInputArrivesAtTheFirstLookAfterItsFlip) {
  // Scripted before the entry for flip 1, so the checks below show that the flip number decides
  // the order, not the order of the calls.
  headless::PostAtFlip(2, WM_USER + 2);
  headless::InputAtFlip(1, plat::InputEvent{plat::InputKind::KeyDown, VK_ESCAPE});
  MSG message;
  EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
  Flip();
  ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ(message.wParam, static_cast<WPARAM>(VK_ESCAPE));
  // The entry for flip 2 is not due yet, though it is already in the script.
  EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
  Flip();
  ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_USER + 2));
  EXPECT_EQ(message.hwnd, window);
  Flip();
  EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) << "each entry comes once";
}

TEST_F(HeadlessTest, PumpCallbackRunsAtEveryLookAndWhatItPostsIsFoundByThatLook) {
  int pumps = 0;
  headless::SetPumpCallback([&] {
    // Posts during the second look, so the second PeekMessageA must find a message that was not
    // queued when it was called.
    if (++pumps == 2) PostMessageA(window, WM_USER + 7, 0, 0);
  });
  MSG message;
  EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
  ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_USER + 7));
  // PM_NOREMOVE left the message queued, so GetMessageA returns it at once; its own look brings
  // the count to 3.
  ASSERT_EQ(GetMessageA(&message, nullptr, 0, 0), 1);
  EXPECT_EQ(pumps, 3);
  headless::SetPumpCallback(nullptr);
  EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(pumps, 3);
}

TEST_F(HeadlessTest, FramesAreRecordedAndHandedToTheCallback) {
  int calls = 0;
  int lastNumber = 0;
  int lastPitch = 0;
  headless::SetPresentCallback([&](const std::uint32_t* pixels, int w, int h, int pitch, int n) {
    ++calls;
    lastNumber = n;
    lastPitch = pitch;
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    // Each frame is filled with its own number, so a stale frame or a wrong count shows up here.
    EXPECT_EQ(pixels[0], static_cast<std::uint32_t>(n));
  });
  headless::RecordFrames(true);
  for (std::uint32_t n = 1; n <= 3; ++n) {
    fixture::Fill(chain.back, n);
    Flip();
  }
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(lastNumber, 3);
  // Pitch is in bytes: 320 * 4 + 64 = 1344.
  EXPECT_EQ(lastPitch, 320 * 4 + headless::kDefaultPitchPadding);
  ASSERT_EQ(headless::Frames().size(), 3u);
  // The first frame still reads 1 after two more flips, so the records are copies and not views of
  // a reused surface.
  EXPECT_EQ(headless::Frames()[0].At(319, 239), 1u);
  EXPECT_EQ(headless::Frames()[2].At(0, 0), 3u);
  EXPECT_EQ(headless::LastFrame().pixels, headless::Frames()[2].pixels);
}

TEST_F(HeadlessTest, AFrameSavedAsPngReadsBackTheSame) {
  fixture::Fill(chain.back, 0x00336699u);
  // One odd pixel at column 11, row 7 would expose swapped axes or a wrong row stride, and the
  // fill's three different bytes a wrong channel order.
  fixture::WithLock(chain.back,
                    [](const DDSURFACEDESC2& d) { fixture::PixelRow(d, 7)[11] = 0x00FF0000u; });
  Flip();
  const std::string path = ::testing::TempDir() + "headless_frame.png";
  std::string error;
  ASSERT_TRUE(headless::SaveFramePng(headless::LastFrame(), path, &error)) << error;
  std::vector<std::uint32_t> pixels;
  int width = 0, height = 0;
  ASSERT_TRUE(PNG_ReadPixels(path, &pixels, &width, &height, &error)) << error;
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 240);
  EXPECT_EQ(pixels, headless::LastFrame().pixels);
  std::remove(path.c_str());

  // An empty 0 x 0 frame is refused with a reason.
  EXPECT_FALSE(headless::SaveFramePng(headless::Frame{}, path, &error));
  EXPECT_FALSE(error.empty());
  // Only the return value is checked, as the string still holds the text of the failure before.
  EXPECT_FALSE(headless::SaveFramePng(headless::LastFrame(), "/nonexistent-dir/x.png", &error));
}

TEST_F(HeadlessTest, ResetForgetsEverything) {
  Flip();
  headless::FailOnce(plat::FaultPoint::Lock);
  headless::Reset();
  EXPECT_EQ(headless::Presents(), 0);
  EXPECT_EQ(headless::Counts().flips, 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(headless::LastFrame().width, 0);
  // Making a window a second time works only if Reset also dropped the window class registered in
  // SetUp.
  ASSERT_NE(fixture::MakeWindow(), nullptr) << "the class can be registered again";
}

}  // namespace
