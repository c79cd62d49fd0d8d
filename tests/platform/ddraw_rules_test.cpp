// The DirectDraw rules both layers call, run natively on the shared table of cases: the
// Windows layer's checks are these same rules, so its answers are pinned here as well as
// under Wine.
#include <gtest/gtest.h>

#include "tests/platform/ddraw_cases.h"

namespace {

TEST(DirectDrawRules, CreationAnswersEveryCase) {
  for (const ddcases::CreateCase& c : ddcases::kCreateCases) {
    EXPECT_EQ(ddcases::RuleAnswer(c), c.expected) << c.what;
  }
}

TEST(DirectDrawRules, TheCooperativeLevelAnswersEveryCase) {
  for (const ddcases::LevelCase& c : ddcases::kLevelCases) {
    EXPECT_EQ(ddcases::RuleAnswer(c), c.expected) << c.what;
  }
}

TEST(DirectDrawRules, TheDisplayModeAnswersEveryCase) {
  for (const ddcases::ModeCase& c : ddcases::kModeCases) {
    EXPECT_EQ(ddcases::RuleAnswer(c), c.expected) << c.what;
  }
}

TEST(DirectDrawRules, TheFlipChainAnswersEveryCase) {
  for (const ddcases::SurfaceCase& c : ddcases::kSurfaceCases) {
    EXPECT_EQ(ddcases::RuleAnswer(c), c.expected) << c.what;
  }
}

TEST(DirectDrawRules, TheAttachedSurfaceAnswersEveryCase) {
  for (const ddcases::AttachedCase& c : ddcases::kAttachedCases) {
    EXPECT_EQ(ddcases::RuleAnswer(c), c.expected) << c.what;
  }
}

TEST(DirectDrawRules, LockAnswersEveryCase) {
  for (const ddcases::LockCase& c : ddcases::kLockCases) {
    EXPECT_EQ(ddcases::RuleAnswer(c), c.expected) << c.what;
  }
}

TEST(DirectDrawRules, FlipAnswersEveryCase) {
  for (const ddcases::FlipCase& c : ddcases::kFlipCases) {
    EXPECT_EQ(ddcases::RuleAnswer(c), c.expected) << c.what;
  }
}

// A layer's own failure comes after the checks of the arguments and of loss, before busy.
TEST(DirectDrawRules, ALayersFaultComesBetweenLossAndBusy) {
  const auto fault = [] { return HRESULT{DDERR_GENERIC}; };
  DDSURFACEDESC2 d = ddcases::DescriptionOf(ddcases::Described::Right);
  using plat::emulated::CheckFlip;
  using plat::emulated::CheckLock;
  EXPECT_EQ(CheckLock(nullptr, nullptr, 320, 240, false, false, fault), DDERR_INVALIDPARAMS);
  EXPECT_EQ(CheckLock(nullptr, &d, 320, 240, true, false, fault), DDERR_SURFACELOST);
  EXPECT_EQ(CheckLock(nullptr, &d, 320, 240, false, true, fault), DDERR_GENERIC);
  EXPECT_EQ(CheckFlip(false, true, false, false, fault), DDERR_NOTFLIPPABLE);
  EXPECT_EQ(CheckFlip(true, true, true, true, fault), DDERR_SURFACELOST);
  EXPECT_EQ(CheckFlip(true, true, false, true, fault), DDERR_GENERIC);
  HDC dc = reinterpret_cast<HDC>(&d);
  EXPECT_EQ(plat::emulated::CheckGetDC(&dc, false, true, false, fault), DDERR_GENERIC);
  EXPECT_EQ(dc, nullptr);
}

// A refused creation leaves nothing behind in the caller's place.
TEST(DirectDrawRules, ARefusedCreationClearsThePlace) {
  void* object = ddcases::Unset();
  EXPECT_EQ(plat::emulated::CheckCreateDirectDraw(nullptr, &object, IID_IDirectDrawSurface7,
                                                  nullptr, IID_IDirectDraw7),
            DDERR_INVALIDPARAMS);
  EXPECT_EQ(object, nullptr);
}

}  // namespace
