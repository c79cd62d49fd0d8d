// The platform's own keys, over virtual-key codes, for every back end, the Windows layer and
// the page (whose table the build writes from this list): Alt+Enter and F11 switch between
// the window and the whole screen, F12 saves the picture.
// The program never hears them: not their press, nor their repeats, nor their release, even
// once the Alt that made Enter one has been let go.
#pragma once

#include <cstdint>

#include "platform/codes.h"

namespace plat {

enum class PlatformKey {
  kNone,
  kSwitchScreen,  // Alt+Enter or F11: between the window and the whole screen
  kSavePicture,   // F12: the frame saved as composed and as shown
};

inline constexpr std::uint32_t kSwitchScreenKey = vk::kF1 + 10;  // F11
inline constexpr std::uint32_t kSavePictureKey = vk::kF1 + 11;   // F12

// A press that is the platform's.
struct PlatformKeyPress {
  std::uint32_t key;  // its virtual-key code
  bool needsAlt;      // the platform's only with Alt held; the others with Alt or without
  PlatformKey meaning;
};

// Every platform key; the first that a press matches decides.
inline constexpr PlatformKeyPress kPlatformKeys[] = {
    {vk::kReturn, true, PlatformKey::kSwitchScreen},  // both Enter keys have this code
    {kSwitchScreenKey, false, PlatformKey::kSwitchScreen},
    {kSavePictureKey, false, PlatformKey::kSavePicture},
};

// What each meaning is called, and whether the page carries it out itself. The page switches
// by its own full-screen toggle, so that its picture stays the kit's; it leaves F12 to the
// browser (whose developer tools it opens), as its Save picture control saves instead.
struct PlatformKeyMeaning {
  PlatformKey meaning;
  const char* name;  // as the page's table names it
  bool onPage;       // the page carries it out; else the browser keeps the key
};

inline constexpr PlatformKeyMeaning kPlatformKeyMeanings[] = {
    {PlatformKey::kSwitchScreen, "switchScreen", true},
    {PlatformKey::kSavePicture, "savePicture", false},
};

// What a press of `key` means, with Alt held or not.
inline constexpr PlatformKey PlatformKeyOfPress(std::uint32_t key, bool altDown) {
  for (const PlatformKeyPress& press : kPlatformKeys) {
    if (press.key == key && (altDown || !press.needsAlt)) return press.meaning;
  }
  return PlatformKey::kNone;
}

// The entry of `meaning` in kPlatformKeyMeanings, or null for kNone.
inline constexpr const PlatformKeyMeaning* MeaningOf(PlatformKey meaning) {
  for (const PlatformKeyMeaning& entry : kPlatformKeyMeanings) {
    if (entry.meaning == meaning) return &entry;
  }
  return nullptr;
}

// How many different keys kPlatformKeys names: as many as can be held at once.
inline constexpr int DifferentPlatformKeys() {
  int count = 0;
  for (const PlatformKeyPress& press : kPlatformKeys) {
    int first = 0;
    while (kPlatformKeys[first].key != press.key) ++first;
    if (&kPlatformKeys[first] == &press) ++count;
  }
  return count;
}

inline constexpr int kMostTakenKeys = DifferentPlatformKeys();

// The keys whose press the platform took, until their release.
struct TakenKeys {
  std::uint32_t key[kMostTakenKeys] = {};    // 0: a free place
  PlatformKey meaning[kMostTakenKeys] = {};  // what its press meant
};

// A press (or repeat) of `key`: the platform's when it means one of its keys, or when the
// platform took its first press (Enter repeating after Alt was let go).
inline PlatformKey TakePress(TakenKeys& taken, std::uint32_t key, bool altDown) {
  for (int i = 0; i < kMostTakenKeys; ++i) {
    if (key != 0 && taken.key[i] == key) return taken.meaning[i];
  }
  const PlatformKey meaning = PlatformKeyOfPress(key, altDown);
  if (meaning == PlatformKey::kNone) return meaning;
  for (int i = 0; i < kMostTakenKeys; ++i) {
    if (taken.key[i] == 0) {
      taken.key[i] = key;
      taken.meaning[i] = meaning;
      break;
    }
  }
  return meaning;
}

// Whether the platform holds `key`, pressed and not yet released.
inline bool Holds(const TakenKeys& taken, std::uint32_t key) {
  for (int i = 0; i < kMostTakenKeys; ++i) {
    if (key != 0 && taken.key[i] == key) return true;
  }
  return false;
}

// A release of `key`: true when it is the platform's, which then forgets the key.
inline bool TakeRelease(TakenKeys& taken, std::uint32_t key) {
  for (int i = 0; i < kMostTakenKeys; ++i) {
    if (key != 0 && taken.key[i] == key) {
      taken.key[i] = 0;
      taken.meaning[i] = PlatformKey::kNone;
      return true;
    }
  }
  return false;
}

}  // namespace plat
