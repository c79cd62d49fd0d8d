// Whole runs of the program on the headless back end: the main loop's order of work,
// the keys, activation, the frames it presents and how it rides out display faults.
// The program keeps its modules' state (window, readout, frame counter) for the life of the
// process and cannot reset it: run without a filter, each test runs in a child process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/window.h"
#include "display/display.h"
#include "png/pngio.h"
#include "tests/app/run_helpers.h"

namespace {

using plat::FaultPoint;
using plat::InputKind;
using testrun::Key;

constexpr std::uint32_t kWhite = 0xFFFFFF;
// The corner the readout is drawn in; it stays well inside this box.
const testrun::Box kReadoutCorner{0, 0, 100, 20};

// Keeps every presented frame and ends the run with Escape after `flips` flips.
void RecordAndStopAfter(int flips) {
  headless::RecordFrames(true);
  headless::InputAtFlip(flips, Key(VK_ESCAPE));
}

// Writes the two frames as PNG files beside the test, to look at after a failure.
void SaveForInspection(const std::string& name, const std::vector<std::uint32_t>& actual,
                       const std::vector<std::uint32_t>& expected) {
  std::string error;
  PNG_WritePixels(name + "-actual.png", actual.data(), SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_WIDTH,
                  &error);
  PNG_WritePixels(name + "-expected.png", expected.data(), SCREEN_WIDTH, SCREEN_HEIGHT,
                  SCREEN_WIDTH, &error);
}

// Compares presented frames first..last (numbered from 1) with the composition.
void ExpectFramesMatchComposition(int first, int last, testrun::Box skip = {}) {
  const auto& frames = headless::Frames();
  ASSERT_GE(static_cast<int>(frames.size()), last);
  const auto expected = testrun::Composition(last);
  for (int n = first; n <= last; ++n) {
    const auto& actual = frames[static_cast<std::size_t>(n - 1)].pixels;
    const std::string where = testrun::FirstDifference(actual, expected[n - 1], skip);
    if (!where.empty()) {
      SaveForInspection("frame-" + std::to_string(n), actual, expected[n - 1]);
      ADD_FAILURE() << "presented frame " << n << " differs from the composition at " << where
                    << " (frame-" << n << "-actual.png / -expected.png written)";
      return;
    }
  }
}

class WholeRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (SCREEN_BPP != 32) {
      GTEST_SKIP() << "the composition runs only with 32-bit frames";
    }
  }
};

TEST_F(WholeRun, PresentedFrameNIsTheCompositionAfterNFrames) {
  RecordAndStopAfter(45);  // past two changes of the bands
  ASSERT_EQ(testrun::RunWinMain(), 0);
  EXPECT_EQ(headless::Presents(), 45);
  ExpectFramesMatchComposition(1, 45);
}

TEST_F(WholeRun, EscapeEndsWithZeroAndNoFrameAfterIt) {
  headless::InputAtFlip(3, Key(VK_ESCAPE));
  EXPECT_EQ(testrun::RunWinMain(), 0);
  EXPECT_EQ(headless::Presents(), 3);
  EXPECT_FALSE(IsWindow(g_mainWindow));
}

TEST_F(WholeRun, CloseCommandEndsWithZero) {
  headless::InputAtFlip(4, testrun::Input(InputKind::CloseRequest));
  EXPECT_EQ(testrun::RunWinMain(), 0);
  EXPECT_EQ(headless::Presents(), 4);
  EXPECT_FALSE(IsWindow(g_mainWindow));
}

TEST_F(WholeRun, OtherKeysChangeNothing) {
  RecordAndStopAfter(6);
  for (std::uint32_t key :
       {0x41u, static_cast<std::uint32_t>(VK_RETURN), static_cast<std::uint32_t>(VK_F1)}) {
    headless::InputAtFlip(2, Key(key));
  }
  ASSERT_EQ(testrun::RunWinMain(), 0);
  EXPECT_EQ(headless::Presents(), 6);
  EXPECT_EQ(headless::Counts().textOuts, 0);
  ExpectFramesMatchComposition(1, 6);
}

// Each waiting message is handled before any frame: whenever a frame is presented, the
// queue was empty when it was begun, and nothing arrives while a frame is made.
TEST_F(WholeRun, AWaitingMessageAlwaysComesBeforeAFrame) {
  int presentedWithMessageWaiting = 0;
  headless::SetPresentCallback([&](const std::uint32_t*, int, int, int, int) {
    if (plat::MessagePending()) ++presentedWithMessageWaiting;
  });
  for (int i = 0; i < 5; ++i) headless::PostAtFlip(2, WM_USER + static_cast<UINT>(i));
  for (int i = 0; i < 3; ++i) headless::InputAtFlip(4, Key(0x42));
  headless::InputAtFlip(7, Key(VK_ESCAPE));
  ASSERT_EQ(testrun::RunWinMain(), 0);
  EXPECT_EQ(presentedWithMessageWaiting, 0);
  EXPECT_EQ(headless::Presents(), 7);
}

// Deactivation stops the frames; the program then sleeps in WaitMessage (the script
// hands over what it keeps for a wait only there, so a loop that polled would never get
// the activation) and resumes the animation where it stood once activated again.
TEST_F(WholeRun, InactiveProgramWaitsWithoutFramesUntilActivated) {
  RecordAndStopAfter(9);
  headless::InputAtFlip(5, testrun::Input(InputKind::Deactivated));
  headless::PostOnWait(WM_USER);  // handled while inactive: still no frame after it
  headless::InputOnWait(testrun::Input(InputKind::Activated));
  int framesWhileInactive = 0;
  headless::SetPresentCallback([&](const std::uint32_t*, int, int, int, int) {
    if (g_active == 0) ++framesWhileInactive;
  });
  ASSERT_EQ(testrun::RunWinMain(), 0);
  EXPECT_EQ(framesWhileInactive, 0);
  EXPECT_EQ(headless::Presents(), 9);
  ExpectFramesMatchComposition(1, 9);
}

// Space switches the readout, once for every key-down, auto-repeats included.
struct SpaceCase {
  int presses;  // key-downs of Space at flip 2: the first, then auto-repeats
  bool readoutOn;
};

void PrintTo(const SpaceCase& c, std::ostream* os) { *os << c.presses << " presses"; }

class SpaceToggles : public ::testing::TestWithParam<SpaceCase> {};

TEST_P(SpaceToggles, TheReadout) {
  if (SCREEN_BPP != 32) GTEST_SKIP() << "compares with the composition";
  const SpaceCase c = GetParam();
  RecordAndStopAfter(5);
  for (int i = 0; i < c.presses; ++i) headless::InputAtFlip(2, Key(VK_SPACE, i > 0));
  ASSERT_EQ(testrun::RunWinMain(), 0);
  EXPECT_EQ(headless::Counts().textOuts, c.readoutOn ? 3 : 0);
  if (c.readoutOn) {
    ExpectFramesMatchComposition(1, 5, kReadoutCorner);
  } else {
    ExpectFramesMatchComposition(1, 5);
  }
}

INSTANTIATE_TEST_SUITE_P(PressesAndRepeats, SpaceToggles,
                         ::testing::Values(SpaceCase{1, true}, SpaceCase{2, false},
                                           SpaceCase{3, true}, SpaceCase{4, false}));

// The readout is white text over the frame: inside its corner every pixel is either the
// composition's or white, some are white, and outside it the frame is untouched.
TEST_F(WholeRun, ReadoutIsWhiteTextOverTheFrame) {
  RecordAndStopAfter(4);
  headless::InputAtFlip(0, Key(VK_SPACE));
  ASSERT_EQ(testrun::RunWinMain(), 0);
  ExpectFramesMatchComposition(1, 4, kReadoutCorner);
  const auto expected = testrun::Composition(4);
  const auto& frame = headless::Frames()[3];
  int white = 0;
  for (int y = kReadoutCorner.top; y < kReadoutCorner.bottom; ++y) {
    for (int x = kReadoutCorner.left; x < kReadoutCorner.right; ++x) {
      const std::uint32_t pixel = frame.At(x, y);
      const std::uint32_t composed = expected[3][static_cast<std::size_t>(y) * SCREEN_WIDTH + x];
      if (pixel == composed) continue;
      ASSERT_EQ(pixel, kWhite) << "at (" << x << ", " << y << ")";
      ++white;
    }
  }
  EXPECT_GT(white, 20);
  EXPECT_STREQ(DDRAW_LastReadout(), "0.0 fps");
}

// The frame-rate measurement: the clock stays at `start` until the frame before the last,
// then reads start + `elapsed` for the last one.
struct RateCase {
  const char* name;
  std::uint32_t start;    // clock when the display is set up
  int spaceAt;            // flip after which Space is pressed
  int frames;             // frames shown; the last one is the one looked at
  std::uint32_t elapsed;  // milliseconds from the start to the last frame
  const char* readout;    // text of the last frame's readout
};

void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }

class RateMeasurement : public ::testing::TestWithParam<RateCase> {};

TEST_P(RateMeasurement, ReadsAsExpected) {
  const RateCase c = GetParam();
  headless::SetClock(c.start);
  headless::InputAtFlip(c.spaceAt, Key(VK_SPACE));
  headless::InputAtFlip(c.frames, Key(VK_ESCAPE));
  std::string before;  // readout of the frame before the last
  headless::SetPresentCallback([&](const std::uint32_t*, int, int, int, int number) {
    if (number == c.frames - 1) {
      before = DDRAW_LastReadout();
      headless::SetClock(c.start + c.elapsed);
    }
  });
  ASSERT_EQ(testrun::RunWinMain(), 0);
  ASSERT_EQ(headless::Presents(), c.frames);
  if (c.spaceAt < c.frames - 1) {
    EXPECT_EQ(before, "0.0 fps");
  }
  EXPECT_STREQ(DDRAW_LastReadout(), c.readout);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RateMeasurement,
    ::testing::Values(RateCase{"ExactlyOneSecondMeasuresNothing", 5000, 0, 5, 1000, "0.0 fps"},
                      RateCase{"OneSecondAndOneMillisecond", 5000, 0, 5, 1001, "5.0 fps"},
                      RateCase{"SeventyTwoOver1200", 5000, 0, 72, 1200, "60.0 fps"},
                      RateCase{"AcrossTheClockWrap", 0xFFFFFE00u, 0, 72, 1200, "60.0 fps"},
                      RateCase{"FramesWhileOffCount", 5000, 50, 72, 1200, "60.0 fps"},
                      RateCase{"FourDigits", 5000, 0, 3858, 3125, "1234.6 fps"}),
    [](const ::testing::TestParamInfo<RateCase>& p) { return std::string(p.param.name); });

// The pitch lock fails and the address lock succeeds: the frame is still copied, at the
// address lock's pitch, rather than every row onto the top one.
TEST_F(WholeRun, FailedPitchLockStillCopiesAtTheRightPitch) {
  RecordAndStopAfter(6);
  headless::SetPresentCallback([](const std::uint32_t*, int, int, int, int number) {
    if (number == 3) headless::FailOnce(FaultPoint::Lock);
  });
  ASSERT_EQ(testrun::RunWinMain(), 0);
  ExpectFramesMatchComposition(1, 6);
}

// Every lock fails for a while: no frame is copied (the back buffer keeps what it had)
// and nothing is unlocked, yet every frame is flipped; then copying resumes.
TEST_F(WholeRun, FailingLocksSkipTheCopyButNotTheFlip) {
  RecordAndStopAfter(8);
  plat::CallCounts atFour;
  headless::SetPresentCallback([&](const std::uint32_t*, int, int, int, int number) {
    if (number == 4) {
      atFour = headless::Counts();
      headless::FailTimes(FaultPoint::Lock, 4);  // both locks of frames 5 and 6
    }
    if (number == 6) {
      EXPECT_EQ(headless::Counts().unlocks, atFour.unlocks);
      EXPECT_EQ(headless::Counts().locks, atFour.locks + 4);
    }
  });
  ASSERT_EQ(testrun::RunWinMain(), 0);
  EXPECT_EQ(headless::Presents(), 8);
  ExpectFramesMatchComposition(7, 8);
  // Frames 5 and 6 show back buffers that kept frames 3 and 4.
  const auto expected = testrun::Composition(4);
  EXPECT_EQ(testrun::FirstDifference(headless::Frames()[4].pixels, expected[2]), "");
  EXPECT_EQ(testrun::FirstDifference(headless::Frames()[5].pixels, expected[3]), "");
}

TEST_F(WholeRun, StillDrawingFlipIsRetriedUntilShown) {
  RecordAndStopAfter(5);
  headless::SetPresentCallback([](const std::uint32_t*, int, int, int, int number) {
    if (number == 2) headless::FlipStillDrawing(7);
  });
  ASSERT_EQ(testrun::RunWinMain(), 0);
  EXPECT_EQ(headless::Presents(), 5);
  EXPECT_EQ(headless::Counts().flips, 5 + 7);
  ExpectFramesMatchComposition(1, 5);
}

// Losing the surfaces (the screen taken away) is met by restoring them: frames go on
// being shown, and once the next frame has been copied they are the composition again.
TEST_F(WholeRun, LostSurfacesAreRestoredAndFramesResume) {
  RecordAndStopAfter(10);
  headless::LoseSurfacesAtFlip(4);
  ASSERT_EQ(testrun::RunWinMain(), 0);
  EXPECT_EQ(headless::Presents(), 10);
  ExpectFramesMatchComposition(1, 4);
  ExpectFramesMatchComposition(6, 10);
}

// The surfaces lost again and again: each loss is restored.
TEST_F(WholeRun, RepeatedLossesAreEachRestored) {
  RecordAndStopAfter(12);
  for (int flip : {2, 3, 7}) headless::LoseSurfacesAtFlip(flip);
  ASSERT_EQ(testrun::RunWinMain(), 0);
  EXPECT_EQ(headless::Presents(), 12);
  ExpectFramesMatchComposition(9, 12);
}

}  // namespace

namespace {

// The indexed build: the display still runs at 32 bits, and each frame is the moving grey
// ramp of indices expanded through the default grey palette.
TEST(IndexedRun, ShowsTheRampThroughTheGreyPalette) {
  if (SCREEN_BPP != 8) GTEST_SKIP() << "only the indexed build draws the ramp";
  RecordAndStopAfter(3);
  ASSERT_EQ(testrun::RunWinMain(), 0);
  // The display mode the program set is one of 32 bits, the only depth the layer shows.
  int width = 0, height = 0;
  headless::CurrentMode(width, height);
  EXPECT_EQ(width, SCREEN_WIDTH);
  ASSERT_EQ(headless::Frames().size(), 3u);
  for (int n = 1; n <= 3; ++n) {
    const auto& frame = headless::Frames()[static_cast<std::size_t>(n - 1)];
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
      for (int x = 0; x < SCREEN_WIDTH; ++x) {
        const std::uint32_t index = static_cast<std::uint32_t>(x + y + n - 1) & 0xFF;
        ASSERT_EQ(frame.At(x, y) & 0xFFFFFFu, index * 0x010101u)
            << "frame " << n << " at (" << x << ", " << y << ")";
      }
    }
  }
}

}  // namespace
