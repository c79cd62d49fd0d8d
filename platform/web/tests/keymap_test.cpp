// The page's key events as Windows virtual-key codes and typed characters.
#include "platform/web/keymap.h"

#include <gtest/gtest.h>

namespace {

struct KeyCase {
  const char* code;  // KeyboardEvent.code: the key's place
  const char* key;   // KeyboardEvent.key: what it means on the layout
  std::uint32_t vk;
};

TEST(VirtualKeyOfWebKey, MapsKeysByMeaningForLettersAndByPlaceOtherwise) {
  const KeyCase cases[] = {
      {"KeyA", "a", 'A'},
      {"KeyZ", "Z", 'Z'},  // with Shift
      {"Digit0", "0", '0'},
      {"Digit9", "9", '9'},
      {"Space", " ", 0x20},
      {"Escape", "Escape", 0x1B},
      {"Enter", "Enter", 0x0D},
      {"NumpadEnter", "Enter", 0x0D},
      {"ArrowLeft", "ArrowLeft", 0x25},
      {"ArrowDown", "ArrowDown", 0x28},
      {"F1", "F1", 0x70},
      {"F12", "F12", 0x7B},
      {"F13", "F13", 0x7C},
      {"F24", "F24", 0x87},
      {"Backspace", "Backspace", 0x08},
      {"Tab", "Tab", 0x09},
      {"ShiftRight", "Shift", 0x10},
      {"ControlLeft", "Control", 0x11},
      {"AltRight", "AltGraph", 0x12},
      {"PageDown", "PageDown", 0x22},
      {"Delete", "Delete", 0x2E},
      {"MetaLeft", "Meta", 0x5B},
      {"OSRight", "Meta", 0x5C},
      {"Numpad0", "0", 0x60},
      {"Numpad9", "PageUp", 0x69},  // Num Lock off: still the keypad key
      {"NumpadAdd", "+", 0x6B},
      {"Minus", "-", 0xBD},
      {"Quote", "'", 0xDE},
      // A layout that swaps letters: the letter typed decides.
      {"KeyQ", "a", 'A'},
      {"Semicolon", "s", 'S'},
      // A layout whose digit row types punctuation: still the digit.
      {"Digit1", "&", '1'},
      {"Digit6", "-", '6'},
      // A non-Latin layout: the letter at that place.
      {"KeyA", "\xD1\x84", 'A'},
      // Keys without a code of ours, and names that only look like ours.
      {"AudioVolumeMute", "AudioVolumeMute", 0},
      {"", "Unidentified", 0},
      {"F0", "F0", 0},
      {"F25", "F25", 0},
      {"F01", "F1", 0},
      {"Digit10", "", 0},
      {"Numpad", "", 0},
      {"KeyAB", "", 0},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(plat::VirtualKeyOfWebKey(c.code, c.key), c.vk) << c.code << " / " << c.key;
  }
  EXPECT_EQ(plat::VirtualKeyOfWebKey(nullptr, nullptr), 0u);
}

TEST(CharOfWebKey, TypesPrintableAsciiAndTheControlCharactersOfTheDesktop) {
  const struct {
    const char* key;
    char typed;
  } cases[] = {
      // Printable ASCII, the space included.
      {" ", ' '},
      {"a", 'a'},
      {"~", '~'},
      // The keys that type control characters on the desktop.
      {"Enter", '\r'},
      {"Escape", '\x1b'},
      {"Backspace", '\b'},
      {"Tab", '\t'},
      // Keys that type nothing of one byte: named keys, a non-ASCII letter, DEL.
      {"Shift", 0},
      {"Dead", 0},
      {"\xC3\xA9", 0},
      {"\x7F", 0},
      {"", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plat::CharOfWebKey(c.key), c.typed) << c.key;
  }
  EXPECT_EQ(plat::CharOfWebKey(nullptr), 0);
}

}  // namespace
