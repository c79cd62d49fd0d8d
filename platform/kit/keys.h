// The platform's own keys, over virtual-key codes, for every back end and the Windows layer:
// Alt+Enter and F11 switch between the window and the whole screen, F12 saves the picture.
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

// What a press of `key` means, with Alt held or not.
inline PlatformKey PlatformKeyOfPress(std::uint32_t key, bool altDown) {
  if (key == kSwitchScreenKey || (key == vk::kReturn && altDown)) return PlatformKey::kSwitchScreen;
  if (key == kSavePictureKey) return PlatformKey::kSavePicture;
  return PlatformKey::kNone;
}

// Every platform key held at once: F11, F12 and Enter (both Enter keys have one code).
inline constexpr int kMostTakenKeys = 3;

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
