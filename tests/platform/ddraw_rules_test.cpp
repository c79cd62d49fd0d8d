// The DirectDraw rules both layers call, run natively on the shared table of cases: the
// Windows layer's checks are these same rules, so its answers are pinned here as well as
// under Wine.
#include <gtest/gtest.h>

#include <set>

#include "platform/hresult_names.h"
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

// Every answer the rules give has its name for the lines a person reads, and no two names
// share a value, where the second would never be shown.
TEST(ResultNames, EveryAnswerOfTheTablesIsNamedOnce) {
  std::set<HRESULT> codes;
  for (const plat::NamedResult& named : plat::kResultNames) {
    EXPECT_TRUE(codes.insert(named.code).second) << named.name << " shares its value";
  }
  const auto expectNamed = [](HRESULT code, const char* what) {
    EXPECT_NE(plat::ResultName(code), nullptr) << what;
  };
  for (const auto& c : ddcases::kCreateCases) expectNamed(c.expected, c.what);
  for (const auto& c : ddcases::kLevelCases) expectNamed(c.expected, c.what);
  for (const auto& c : ddcases::kModeCases) expectNamed(c.expected, c.what);
  for (const auto& c : ddcases::kSurfaceCases) expectNamed(c.expected, c.what);
  for (const auto& c : ddcases::kAttachedCases) expectNamed(c.expected, c.what);
  for (const auto& c : ddcases::kLockCases) expectNamed(c.expected, c.what);
  for (const auto& c : ddcases::kFlipCases) expectNamed(c.expected, c.what);
}

TEST(ResultNames, ALineGivesTheNameAndTheNumber) {
  EXPECT_EQ(plat::DescribeResult(DDERR_SURFACELOST), "DDERR_SURFACELOST (0x887601c2)");
  EXPECT_EQ(plat::DescribeResult(DD_OK), "DD_OK (0x00000000)");
  EXPECT_EQ(plat::DescribeResult(static_cast<HRESULT>(0x88760001u)), "0x88760001");
}

}  // namespace
