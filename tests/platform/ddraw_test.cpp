// DirectDraw: creation and set-up checks, the lock (pitch, busy, loss), the flip exchange,
// and faults on demand.
#include <gtest/gtest.h>

#include "tests/platform/ddraw_cases.h"
#include "tests/platform/fixture.h"

using fixture::Chain;
using fixture::PixelRow;
using fixture::WithLock;

namespace {

// Checks the headless DirectDraw layer through the interface a program calls: creation, levels,
// modes, locks, flips, loss and injected faults. SetUp gives each test a reset layer and a new
// window. Tests of the set-up then create their object in `directDraw`, while tests of surfaces
// call `fixture::MakeChain`, which makes a separate object inside `chain` and leaves `directDraw`
// null. The table tests compare the layer's answers with the shared cases, and the others steer
// the layer through the `headless` controls before they call it. Tests of flips and locks depend
// on call order, since every accepted flip swaps the memory behind the two surfaces.
class DirectDrawTest : public ::testing::Test {
 protected:
  // The reset comes before the window is made, so that window belongs to the fresh state. A fatal
  // failure here keeps the test body from running.
  void SetUp() override {
    headless::Reset();
    window = fixture::MakeWindow();
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOWDEFAULT);
  }
  // The DirectDraw object, in directDraw.
  void MakeDirectDraw() {
    // A failed ASSERT returns from this helper only, not from the test that called it, which is
    // why the tests wrap the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<LPVOID*>(&directDraw), IID_IDirectDraw7,
                                 nullptr),
              DD_OK);
  }
  // The DirectDraw object with full-screen exclusive control of the window.
  void TakeTheScreen() {
    MakeDirectDraw();
    ASSERT_EQ(directDraw->SetCooperativeLevel(window, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
  }
  // A cleared description with its size filled in, which Lock demands: any test that wants a
  // refusal for the size has to change `dwSize` afterwards.
  DDSURFACEDESC2 LockDescription() {
    DDSURFACEDESC2 description;
    std::memset(&description, 0, sizeof description);
    description.dwSize = sizeof description;
    return description;
  }
  HWND window = nullptr;
  LPDIRECTDRAW7 directDraw = nullptr;
  Chain chain;
};

// The shared table of cases, on this layer's object.
TEST_F(DirectDrawTest, CreationAnswersEveryCase) {
  for (const ddcases::CreateCase& c : ddcases::kCreateCases) {
    // Starts false, so a case passes only if ObjectAnswer has looked at the caller's pointer and
    // found it as it should be.
    bool placeRight = false;
    EXPECT_EQ(ddcases::ObjectAnswer(c, placeRight), c.expected) << c.what;
    EXPECT_TRUE(placeRight) << c.what;
  }
}

TEST_F(DirectDrawTest, TheCooperativeLevelAnswersEveryCase) {
  ASSERT_NO_FATAL_FAILURE(MakeDirectDraw());
  // All cases run on one object in table order, so the level one case takes is still held when the
  // next begins. The check after the loop depends on which case is last.
  for (const ddcases::LevelCase& c : ddcases::kLevelCases) {
    EXPECT_EQ(ddcases::ObjectAnswer(directDraw, window, c), c.expected) << c.what;
  }
  EXPECT_TRUE(headless::Fullscreen()) << "the last case takes the screen";
  ASSERT_EQ(directDraw->SetCooperativeLevel(window, DDSCL_NORMAL), DD_OK);
  EXPECT_FALSE(headless::Fullscreen()) << "the normal level gives it back";
}

TEST_F(DirectDrawTest, TheDisplayModeAnswersEveryCase) {
  ASSERT_NO_FATAL_FAILURE(MakeDirectDraw());
  for (const ddcases::ModeCase& c : ddcases::kModeCases) {
    EXPECT_EQ(ddcases::ObjectAnswer(directDraw, window, c), c.expected) << c.what;
  }
}

TEST_F(DirectDrawTest, SetDisplayModeBeforeAnyLevelWantsExclusiveControl) {
  ASSERT_NO_FATAL_FAILURE(MakeDirectDraw());
  // The size and depth are ones that succeed elsewhere, so the missing level is the only reason
  // left for the refusal.
  EXPECT_EQ(directDraw->SetDisplayMode(320, 240, 32, 0, 0), DDERR_NOEXCLUSIVEMODE);
}

TEST_F(DirectDrawTest, AModeTheBackEndCannotShowFails) {
  ASSERT_NO_FATAL_FAILURE(TakeTheScreen());
  // Only 640x480 passes the filter. The three calls then separate the two reasons to refuse:
  // 320x240 fails on its size, 640x480 at 16 bits fails on its depth alone, and the same size at
  // 32 bits succeeds.
  headless::SetModeFilter([](int w, int h) { return w == 640 && h == 480; });
  EXPECT_EQ(directDraw->SetDisplayMode(320, 240, 32, 0, 0), DDERR_INVALIDMODE);
  EXPECT_EQ(directDraw->SetDisplayMode(640, 480, 16, 0, 0), DDERR_INVALIDMODE)
      << "the layer shows 32-bit modes only";
  EXPECT_EQ(directDraw->SetDisplayMode(640, 480, 32, 0, 0), DD_OK);
  int w = 0, h = 0;
  headless::CurrentMode(w, h);
  // Both numbers go into one comparison, 6400480 here, so a failure reports width and height
  // together.
  EXPECT_EQ(w * 10000 + h, 640 * 10000 + 480);
}

// Without a display mode the surfaces take the desktop's size; a back end without a display
// has none, and the layer refuses the surfaces instead of handing empty frames on.
TEST_F(DirectDrawTest, NoSurfacesWithoutAModeOnADesktopOfNoSize) {
  ASSERT_NO_FATAL_FAILURE(TakeTheScreen());
  headless::SetDesktopSize(0, 0);
  DDSURFACEDESC2 description = fixture::ChainDescription();
  LPDIRECTDRAWSURFACE7 surface = nullptr;
  EXPECT_EQ(directDraw->CreateSurface(&description, &surface, nullptr), DDERR_INVALIDMODE);
  EXPECT_EQ(surface, nullptr);
  // The same description succeeds once a mode gives the surfaces a size, which shows that the
  // refusal came from the missing size and not from the request.
  ASSERT_EQ(directDraw->SetDisplayMode(320, 240, 32, 0, 0), DD_OK);
  EXPECT_EQ(directDraw->CreateSurface(&description, &surface, nullptr), DD_OK);
}

// Each case on an object of its own, so that the ones at no level find none taken.
TEST_F(DirectDrawTest, TheFlipChainAnswersEveryCase) {
  for (const ddcases::SurfaceCase& c : ddcases::kSurfaceCases) {
    // The reset also drops the state that SetUp prepared, so the window and the object are made
    // again for each case.
    headless::Reset();
    window = fixture::MakeWindow();
    ASSERT_NO_FATAL_FAILURE(MakeDirectDraw());
    // These cases ask what happens when a primary already exists, so one is created first, under
    // the exclusive level it needs.
    if (c.chainMade) {
      ASSERT_TRUE(ddcases::TakeLevel(directDraw, window, ddcases::Level::Exclusive));
      DDSURFACEDESC2 request = fixture::ChainDescription();
      ASSERT_EQ(directDraw->CreateSurface(&request, &chain.primary, nullptr), DD_OK);
    }
    bool placeRight = false;
    EXPECT_EQ(ddcases::ObjectAnswer(directDraw, window, c, placeRight, nullptr), c.expected)
        << c.what;
    EXPECT_TRUE(placeRight) << c.what;
  }
}

TEST_F(DirectDrawTest, TheAttachedSurfaceAnswersEveryCase) {
  fixture::MakeChain(window, chain);
  // One chain serves the whole table, so a case that left a surface locked or lost would change
  // the answers of those after it.
  const ddcases::ChainOf made = {chain.directDraw, chain.primary, chain.back};
  for (const ddcases::AttachedCase& c : ddcases::kAttachedCases) {
    bool placeRight = false;
    EXPECT_EQ(ddcases::ObjectAnswer(made, c, placeRight), c.expected) << c.what;
    EXPECT_TRUE(placeRight) << c.what;
  }
}

TEST_F(DirectDrawTest, LockAnswersEveryCase) {
  fixture::MakeChain(window, chain);
  const ddcases::ChainOf made = {chain.directDraw, chain.primary, chain.back};
  for (const ddcases::LockCase& c : ddcases::kLockCases) {
    EXPECT_EQ(ddcases::ObjectAnswer(made, c), c.expected) << c.what;
  }
}

TEST_F(DirectDrawTest, FlipAnswersEveryCase) {
  fixture::MakeChain(window, chain);
  const ddcases::ChainOf made = {chain.directDraw, chain.primary, chain.back};
  for (const ddcases::FlipCase& c : ddcases::kFlipCases) {
    EXPECT_EQ(ddcases::ObjectAnswer(made, c), c.expected) << c.what;
  }
}

TEST_F(DirectDrawTest, TheBackBufferIsTheSameObjectEveryTime) {
  fixture::MakeChain(window, chain);
  DDSCAPS2 caps = {};
  caps.dwCaps = DDSCAPS_BACKBUFFER;
  LPDIRECTDRAWSURFACE7 other = nullptr;
  ASSERT_EQ(chain.primary->GetAttachedSurface(&caps, &other), DD_OK);
  // MakeChain has already asked for the back buffer once; this second request must give the same
  // pointer, not a new wrapper.
  EXPECT_EQ(other, chain.back);
  EXPECT_NE(chain.back, chain.primary);
}

TEST_F(DirectDrawTest, LockGivesThePitchAndRefusesASecondLock) {
  fixture::MakeChain(window, chain);
  DDSURFACEDESC2 description = LockDescription();
  ASSERT_EQ(chain.back->Lock(nullptr, &description, 0, nullptr), DD_OK);
  EXPECT_EQ(description.dwSize, sizeof description);
  EXPECT_EQ(description.dwWidth, 320u);
  EXPECT_EQ(description.dwHeight, 240u);
  // A row of pixels takes 320 * 4 = 1280 bytes and the padding comes on top, so code that steps by
  // the width instead of `lPitch` goes astray in these tests.
  EXPECT_EQ(description.lPitch, 320 * 4 + headless::kDefaultPitchPadding)
      << "the default pitch is wider than a row";
  EXPECT_EQ(description.ddpfPixelFormat.dwRGBBitCount, 32u);
  EXPECT_EQ(description.ddpfPixelFormat.dwRBitMask, 0x00FF0000u);
  ASSERT_NE(description.lpSurface, nullptr);

  DDSURFACEDESC2 second = LockDescription();
  // The refused lock must leave the first one in force: the next Unlock still succeeds, and only
  // the one after it finds nothing locked.
  EXPECT_EQ(chain.back->Lock(nullptr, &second, 0, nullptr), DDERR_SURFACEBUSY);
  EXPECT_EQ(chain.back->Unlock(nullptr), DD_OK);
  EXPECT_EQ(chain.back->Unlock(nullptr), DDERR_NOTLOCKED);

  DDSURFACEDESC2 wrongSize = LockDescription();
  wrongSize.dwSize = 124;
  EXPECT_EQ(chain.back->Lock(nullptr, &wrongSize, 0, nullptr), DDERR_INVALIDPARAMS)
      << "only this layer's own description size is accepted";

  const plat::CallCounts& counts = headless::Counts();
  // Refused calls count as well: the three locks are the granted one, the busy one and the one of
  // the wrong size, and the two unlocks include the one answered with DDERR_NOTLOCKED.
  EXPECT_EQ(counts.locks, 3);
  EXPECT_EQ(counts.locksGranted, 1);
  EXPECT_EQ(counts.unlocks, 2);
}

TEST_F(DirectDrawTest, APitchSetByTheTestIsThePitchOfTheSurfaces) {
  // Set before the chain is made, so that the surfaces are created with it. The value has to hold
  // a full row, here 1280 bytes.
  headless::SetPitch(2048);
  fixture::MakeChain(window, chain);
  WithLock(chain.back, [](const DDSURFACEDESC2& d) { EXPECT_EQ(d.lPitch, 2048); });
}

TEST_F(DirectDrawTest, ALockOfARectangleStartsAtItsCorner) {
  fixture::MakeChain(window, chain);
  // Kept after the unlock for comparison only and never read through. It stays comparable because
  // no flip comes between the two locks.
  std::uint8_t* whole = nullptr;
  WithLock(chain.back,
           [&whole](const DDSURFACEDESC2& d) { whole = static_cast<std::uint8_t*>(d.lpSurface); });
  RECT rect = {10, 5, 20, 15};
  DDSURFACEDESC2 description = LockDescription();
  ASSERT_EQ(chain.back->Lock(&rect, &description, 0, nullptr), DD_OK);
  // The corner (10, 5) lies five pitches down and 10 * 4 = 40 bytes to the right.
  EXPECT_EQ(static_cast<std::uint8_t*>(description.lpSurface), whole + 5 * description.lPitch + 40);
  chain.back->Unlock(nullptr);
  // The right edge of 321 is one past the width of 320, and the rectangle is refused whole rather
  // than cut to fit.
  RECT outside = {300, 0, 321, 10};
  EXPECT_EQ(chain.back->Lock(&outside, &description, 0, nullptr), DDERR_INVALIDPARAMS);
}

TEST_F(DirectDrawTest, FlipExchangesTheBuffersAndPresentsTheNewFront) {
  fixture::MakeChain(window, chain);
  fixture::Fill(chain.back, 0x00112233u);
  std::uint8_t* backBefore = nullptr;
  WithLock(chain.back, [&](const DDSURFACEDESC2& d) {
    backBefore = static_cast<std::uint8_t*>(d.lpSurface);
    // Marks the very last pixel, so a present that loses the final row or column, or reads with
    // the wrong pitch, shows up below.
    PixelRow(d, 239)[319] = 0x00ABCDEFu;
  });

  ASSERT_EQ(chain.primary->Flip(nullptr, 0), DD_OK);
  const headless::Frame& shown = headless::LastFrame();
  ASSERT_EQ(shown.width, 320);
  ASSERT_EQ(shown.height, 240);
  EXPECT_EQ(shown.At(0, 0), 0x00112233u);
  EXPECT_EQ(shown.At(319, 239), 0x00ABCDEFu) << "the last pixel of the last row arrives";
  WithLock(chain.back, [&](const DDSURFACEDESC2& d) {
    // The interface pointer stays the same while the memory behind it changes, so an address from
    // before a flip must not be used after it.
    EXPECT_NE(static_cast<std::uint8_t*>(d.lpSurface), backBefore);
    // Nothing has drawn on the first front buffer, so its pixels are still zero.
    EXPECT_EQ(PixelRow(d, 0)[0], 0u) << "the back buffer now holds the old front";
  });

  fixture::Fill(chain.back, 0x00445566u);
  // Naming the back buffer as the target does the same as passing null.
  ASSERT_EQ(chain.primary->Flip(chain.back, 0), DD_OK);
  EXPECT_EQ(headless::LastFrame().At(5, 5), 0x00445566u);
  WithLock(chain.back, [&](const DDSURFACEDESC2& d) {
    // With two buffers a second flip brings the first memory round again, still holding the first
    // fill.
    EXPECT_EQ(static_cast<std::uint8_t*>(d.lpSurface), backBefore);
    EXPECT_EQ(PixelRow(d, 0)[0], 0x00112233u);
  });
  EXPECT_EQ(headless::Presents(), 2);
  EXPECT_EQ(chain.back->Flip(nullptr, 0), DDERR_NOTFLIPPABLE);
}

TEST_F(DirectDrawTest, ABusySurfaceCannotBeFlipped) {
  fixture::MakeChain(window, chain);
  DDSURFACEDESC2 description = LockDescription();
  ASSERT_EQ(chain.back->Lock(nullptr, &description, 0, nullptr), DD_OK);
  // The lock is on the back buffer but the flip is asked of the primary, so the busy check has to
  // cover the whole chain.
  EXPECT_EQ(chain.primary->Flip(nullptr, 0), DDERR_SURFACEBUSY);
  chain.back->Unlock(nullptr);
  HDC dc = nullptr;
  ASSERT_EQ(chain.back->GetDC(&dc), DD_OK);
  EXPECT_EQ(chain.primary->Flip(nullptr, 0), DDERR_SURFACEBUSY);
  // An open device context holds the surface as a lock does, so Lock is refused too until
  // ReleaseDC.
  EXPECT_EQ(chain.back->Lock(nullptr, &description, 0, nullptr), DDERR_SURFACEBUSY);
  chain.back->ReleaseDC(dc);
  EXPECT_EQ(chain.primary->Flip(nullptr, 0), DD_OK);
  // Of the three flips asked for, the two refused ones showed no frame.
  EXPECT_EQ(headless::Presents(), 1);
}

TEST_F(DirectDrawTest, LostSurfacesFailUntilRestored) {
  fixture::MakeChain(window, chain);
  headless::LoseSurfaces();
  DDSURFACEDESC2 description = LockDescription();
  HDC dc = nullptr;
  EXPECT_EQ(chain.back->Lock(nullptr, &description, 0, nullptr), DDERR_SURFACELOST);
  EXPECT_EQ(chain.back->GetDC(&dc), DDERR_SURFACELOST);
  EXPECT_EQ(chain.primary->Flip(nullptr, 0), DDERR_SURFACELOST);
  EXPECT_EQ(chain.back->IsLost(), DDERR_SURFACELOST);
  EXPECT_EQ(chain.primary->IsLost(), DDERR_SURFACELOST);

  EXPECT_EQ(chain.primary->Restore(), DD_OK);
  EXPECT_EQ(chain.back->IsLost(), DD_OK) << "restoring the primary restores its chain";
  EXPECT_EQ(chain.primary->Flip(nullptr, 0), DD_OK);
}

TEST_F(DirectDrawTest, SurfacesAreLostAtTheChosenFlip) {
  fixture::MakeChain(window, chain);
  // The loss sets in after the second flip has gone through: that flip still answers DD_OK, and
  // only the later IsLost reports it.
  headless::LoseSurfacesAtFlip(2);
  EXPECT_EQ(chain.primary->Flip(nullptr, 0), DD_OK);
  EXPECT_EQ(chain.back->IsLost(), DD_OK);
  EXPECT_EQ(chain.primary->Flip(nullptr, 0), DD_OK);
  EXPECT_EQ(chain.back->IsLost(), DDERR_SURFACELOST);
}

TEST_F(DirectDrawTest, TheWindowHearsOfTheModeAndOfPendingInputDuringTheSetUp) {
  // `seen` is shared by all tests and has already recorded messages for the window made in SetUp,
  // so it is emptied to count the display set-up alone.
  fixture::seen.clear();
  // Flip 0 means before any flip, so the event is already waiting while MakeChain runs.
  headless::InputAtFlip(0, plat::InputEvent{plat::InputKind::Deactivated});
  fixture::MakeChain(window, chain, 640, 480);
  const int display = fixture::FirstSeen(WM_DISPLAYCHANGE);
  // FirstSeen gives -1 when the message never came, which must stop the test before it is used as
  // an index.
  ASSERT_GE(display, 0);
  EXPECT_EQ(fixture::seen[static_cast<std::size_t>(display)].wParam, 32u);
  // WM_DISPLAYCHANGE carries the bit depth in `wParam`, and the width and height in the low and
  // high words of `lParam`.
  EXPECT_EQ(fixture::seen[static_cast<std::size_t>(display)].lParam, MAKELPARAM(640, 480));
  EXPECT_EQ(fixture::CountSeen(WM_ACTIVATEAPP), 1) << "input pending during the set-up is sent";
}

TEST_F(DirectDrawTest, AModeChangeLosesSurfacesOfAnotherSize) {
  fixture::MakeChain(window, chain);
  // Setting the size already in use keeps the surfaces; only the change to 640x480 loses them.
  ASSERT_EQ(chain.directDraw->SetDisplayMode(320, 240, 32, 0, 0), DD_OK);
  EXPECT_EQ(chain.back->IsLost(), DD_OK);
  ASSERT_EQ(chain.directDraw->SetDisplayMode(640, 480, 32, 0, 0), DD_OK);
  EXPECT_EQ(chain.back->IsLost(), DDERR_SURFACELOST);
}

// Each set-up step can be made to fail with the result the test chooses.
TEST_F(DirectDrawTest, EverySetUpStepCanBeMadeToFail) {
  const plat::FaultPoint points[] = {
      plat::FaultPoint::DirectDrawCreate, plat::FaultPoint::SetCooperativeLevel,
      plat::FaultPoint::SetDisplayMode, plat::FaultPoint::CreateSurface,
      plat::FaultPoint::GetAttachedSurface};
  // Differs from the E_FAIL that stands for a skipped step below, so a step that never ran cannot
  // pass for the one made to fail.
  const HRESULT chosen = DDERR_INVALIDOBJECT;
  for (std::size_t failing = 0; failing < std::size(points); ++failing) {
    headless::Reset();
    window = fixture::MakeWindow();
    headless::FailOnce(points[failing], chosen);

    // The later steps decide by this pointer whether they can run, so the object of the previous
    // pass must not remain in it.
    directDraw = nullptr;
    LPDIRECTDRAWSURFACE7 primary = nullptr;
    LPDIRECTDRAWSURFACE7 back = nullptr;
    DDSURFACEDESC2 description = fixture::ChainDescription();
    DDSCAPS2 caps = {};
    caps.dwCaps = DDSCAPS_BACKBUFFER;
    // A braced list is evaluated from left to right, so each step sees the pointers set by those
    // before it. A step whose object is missing yields E_FAIL instead of calling through null.
    const HRESULT results[] = {
        DirectDrawCreateEx(nullptr, reinterpret_cast<LPVOID*>(&directDraw), IID_IDirectDraw7,
                           nullptr),
        directDraw ? directDraw->SetCooperativeLevel(window, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE)
                   : E_FAIL,
        directDraw ? directDraw->SetDisplayMode(320, 240, 32, 0, 0) : E_FAIL,
        directDraw ? directDraw->CreateSurface(&description, &primary, nullptr) : E_FAIL,
        primary ? primary->GetAttachedSurface(&caps, &back) : E_FAIL,
    };
    EXPECT_EQ(results[failing], chosen) << "step " << failing;
    // Only the steps before the failing one must succeed. With `failing` at 2, steps 0 and 1 are
    // checked for DD_OK, step 2 for the chosen result, and steps 3 and 4 are left open.
    for (std::size_t step = 0; step < failing; ++step) {
      EXPECT_EQ(results[step], DD_OK) << "step " << step << " before failing step " << failing;
    }
  }
}

TEST_F(DirectDrawTest, FaultsOnceNTimesAndFromAFlipOn) {
  fixture::MakeChain(window, chain);
  HDC dc = nullptr;
  DDSURFACEDESC2 description = LockDescription();

  headless::FailTimes(plat::FaultPoint::GetDC, 2, DDERR_GENERIC);
  EXPECT_EQ(chain.back->GetDC(&dc), DDERR_GENERIC);
  EXPECT_EQ(chain.back->GetDC(&dc), DDERR_GENERIC);
  ASSERT_EQ(chain.back->GetDC(&dc), DD_OK);
  chain.back->ReleaseDC(dc);

  // The fault follows the number of flips made, not the number of locks: the locks after 0 and 1
  // flips succeed, those after 2 and 3 are refused.
  headless::FailFromFlip(plat::FaultPoint::Lock, 2, DDERR_SURFACEBUSY);
  for (int flip = 0; flip < 4; ++flip) {
    const HRESULT expected = flip >= 2 ? DDERR_SURFACEBUSY : DD_OK;
    EXPECT_EQ(chain.back->Lock(nullptr, &description, 0, nullptr), expected) << "flip " << flip;
    // A granted lock must be given back or the flip below would answer busy. A refused one holds
    // nothing, so the flips go on.
    if (expected == DD_OK) chain.back->Unlock(nullptr);
    ASSERT_EQ(chain.primary->Flip(nullptr, 0), DD_OK);
  }
  // A fault that starts from a flip has no end of its own and lasts until it is cleared.
  headless::ClearFaults();
  EXPECT_EQ(chain.back->Lock(nullptr, &description, 0, nullptr), DD_OK);
  chain.back->Unlock(nullptr);

  // Only the answer is injected here; the surfaces are not lost, so the next flip succeeds without
  // a Restore.
  headless::FailOnce(plat::FaultPoint::Flip, DDERR_SURFACELOST);
  EXPECT_EQ(chain.primary->Flip(nullptr, 0), DDERR_SURFACELOST);
  EXPECT_EQ(chain.primary->Flip(nullptr, 0), DD_OK);
}

TEST_F(DirectDrawTest, FlipAnswersStillDrawingTheChosenNumberOfTimes) {
  fixture::MakeChain(window, chain);
  headless::FlipStillDrawing(3);
  int calls = 0;
  HRESULT result;
  // Repeats the flip as a program would. The limit of 100 calls keeps a layer that never stops
  // answering DDERR_WASSTILLDRAWING from hanging the test.
  do {
    result = chain.primary->Flip(nullptr, 0);
    ++calls;
  } while (result == DDERR_WASSTILLDRAWING && calls < 100);
  EXPECT_EQ(result, DD_OK);
  // Three refusals and then the accepted flip; the call counter includes the refused ones too.
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(headless::Counts().flips, 4);
  EXPECT_EQ(headless::Presents(), 1) << "only the accepted flip shows a frame";
}

}  // namespace
