// The platform's own keys: which presses are its, and that their repeats and releases stay
// its own until the key is let go, whatever happened to Alt meanwhile.
#include "platform/kit/keys.h"

#include <gtest/gtest.h>

namespace {

using plat::PlatformKey;
namespace vk = plat::vk;

TEST(PlatformKeys, WhatAPressMeans) {
  const struct {
    const char* what;
    std::uint32_t key;
    bool alt;
    PlatformKey meaning;
  } cases[] = {
      {"F11", plat::kSwitchScreenKey, false, PlatformKey::kSwitchScreen},
      {"Alt+F11", plat::kSwitchScreenKey, true, PlatformKey::kSwitchScreen},
      {"Alt+Enter", vk::kReturn, true, PlatformKey::kSwitchScreen},
      {"Enter", vk::kReturn, false, PlatformKey::kNone},
      {"F12", plat::kSavePictureKey, false, PlatformKey::kSavePicture},
      {"Alt+F12", plat::kSavePictureKey, true, PlatformKey::kSavePicture},
      {"F10", vk::kF1 + 9, false, PlatformKey::kNone},
      {"Alt+Space", vk::kSpace, true, PlatformKey::kNone},
      {"Alt alone", vk::kMenu, true, PlatformKey::kNone},
      {"no key", 0, true, PlatformKey::kNone},
      {"Escape", vk::kEscape, false, PlatformKey::kNone},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plat::PlatformKeyOfPress(c.key, c.alt), c.meaning) << c.what;
  }
}

// Each meaning of the list named once, for the page's table, with what the page does: the
// switch by its own toggle; F12 stays the browser's.
TEST(PlatformKeys, EachMeaningIsNamedOnceWithWhatThePageDoes) {
  for (const plat::PlatformKeyPress& press : plat::kPlatformKeys) {
    EXPECT_NE(plat::MeaningOf(press.meaning), nullptr) << "key " << press.key;
  }
  for (const plat::PlatformKeyMeaning& meaning : plat::kPlatformKeyMeanings) {
    EXPECT_NE(meaning.meaning, PlatformKey::kNone);
    EXPECT_EQ(plat::MeaningOf(meaning.meaning), &meaning) << meaning.name;
    for (const plat::PlatformKeyMeaning& other : plat::kPlatformKeyMeanings) {
      if (&other != &meaning) {
        EXPECT_STRNE(other.name, meaning.name);
      }
    }
  }
  EXPECT_TRUE(plat::MeaningOf(PlatformKey::kSwitchScreen)->onPage);
  EXPECT_FALSE(plat::MeaningOf(PlatformKey::kSavePicture)->onPage);
  EXPECT_EQ(plat::MeaningOf(PlatformKey::kNone), nullptr);
}

// Alt+Enter, Alt let go while Enter repeats: the repeats and the release are the platform's;
// the next Enter is the program's again.
TEST(PlatformKeys, AltLetGoFirstLeavesEntersRepeatsAndReleaseToThePlatform) {
  plat::TakenKeys taken;
  EXPECT_EQ(plat::TakePress(taken, vk::kReturn, true), PlatformKey::kSwitchScreen);
  EXPECT_EQ(plat::TakePress(taken, vk::kReturn, false), PlatformKey::kSwitchScreen);
  EXPECT_TRUE(plat::TakeRelease(taken, vk::kReturn));
  EXPECT_EQ(plat::TakePress(taken, vk::kReturn, false), PlatformKey::kNone);
  EXPECT_FALSE(plat::TakeRelease(taken, vk::kReturn));
}

// Every platform key held at once, with the program's keys between them.
TEST(PlatformKeys, EachTakenKeyIsReleasedOnceAndNoOtherIs) {
  plat::TakenKeys taken;
  EXPECT_EQ(plat::TakePress(taken, plat::kSavePictureKey, false), PlatformKey::kSavePicture);
  EXPECT_EQ(plat::TakePress(taken, vk::kSpace, false), PlatformKey::kNone);
  EXPECT_EQ(plat::TakePress(taken, plat::kSwitchScreenKey, false), PlatformKey::kSwitchScreen);
  EXPECT_EQ(plat::TakePress(taken, vk::kReturn, true), PlatformKey::kSwitchScreen);
  EXPECT_FALSE(plat::TakeRelease(taken, vk::kSpace));
  EXPECT_TRUE(plat::TakeRelease(taken, plat::kSwitchScreenKey));
  EXPECT_FALSE(plat::TakeRelease(taken, plat::kSwitchScreenKey));
  EXPECT_TRUE(plat::TakeRelease(taken, vk::kReturn));
  EXPECT_TRUE(plat::TakeRelease(taken, plat::kSavePictureKey));
  EXPECT_FALSE(plat::TakeRelease(taken, 0));
}

}  // namespace
