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

// A refused creation leaves nothing behind in the caller's place.
TEST(DirectDrawRules, ARefusedCreationClearsThePlace) {
  void* object = ddcases::Unset();
  EXPECT_EQ(plat::emulated::CheckCreateDirectDraw(nullptr, &object, IID_IDirectDrawSurface7,
                                                  nullptr, IID_IDirectDraw7),
            DDERR_INVALIDPARAMS);
  EXPECT_EQ(object, nullptr);
}

}  // namespace
