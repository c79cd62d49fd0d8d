// SDL keys as Windows virtual-key codes and typed characters.
#include "platform/sdl2/keymap.h"

#include <gtest/gtest.h>

namespace {

// One key press and the code expected for it; `name` only labels a failure, and a `vk` of 0 means
// that the key has no code.
struct KeyCase {
  const char* name;
  SDL_Keycode key;
  SDL_Scancode scancode;
  std::uint32_t vk;
};

// Both the keycode and the scancode matter. SDLK_MINUS gives 0xBD on its own key but '6' on the 6
// key, so the place decides for the digit row, while for Latin letters the keycode does. Left and
// right modifiers share the general codes 0x10 to 0x12, and keypad Enter shares 0x0D with Enter.
TEST(VirtualKeyOf, MapsTheKeysTheProgramAndItsUsersPress) {
  const KeyCase cases[] = {
      {"a", SDLK_a, SDL_SCANCODE_A, 'A'},
      {"z", SDLK_z, SDL_SCANCODE_Z, 'Z'},
      {"0", SDLK_0, SDL_SCANCODE_0, '0'},
      {"1", SDLK_1, SDL_SCANCODE_1, '1'},
      {"9", SDLK_9, SDL_SCANCODE_9, '9'},
      {"Escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0x1B},
      {"Space", SDLK_SPACE, SDL_SCANCODE_SPACE, 0x20},
      {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, 0x0D},
      {"keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0x0D},
      {"Left", SDLK_LEFT, SDL_SCANCODE_LEFT, 0x25},
      {"Up", SDLK_UP, SDL_SCANCODE_UP, 0x26},
      {"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0x27},
      {"Down", SDLK_DOWN, SDL_SCANCODE_DOWN, 0x28},
      {"F1", SDLK_F1, SDL_SCANCODE_F1, 0x70},
      {"F12", SDLK_F12, SDL_SCANCODE_F12, 0x7B},
      {"F13", SDLK_F13, SDL_SCANCODE_F13, 0x7C},
      {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0x08},
      {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, 0x09},
      {"left Shift", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 0x10},
      {"right Ctrl", SDLK_RCTRL, SDL_SCANCODE_RCTRL, 0x11},
      {"left Alt", SDLK_LALT, SDL_SCANCODE_LALT, 0x12},
      {"Page Down", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0x22},
      {"Delete", SDLK_DELETE, SDL_SCANCODE_DELETE, 0x2E},
      {"keypad 0", SDLK_KP_0, SDL_SCANCODE_KP_0, 0x60},
      {"keypad 9", SDLK_KP_9, SDL_SCANCODE_KP_9, 0x69},
      {"keypad +", SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 0x6B},
      {"minus", SDLK_MINUS, SDL_SCANCODE_MINUS, 0xBD},
      {"quote", SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, 0xDE},
      // A layout that swaps letters: the letter typed decides.
      {"a where q sits", SDLK_a, SDL_SCANCODE_Q, 'A'},
      // A layout whose digit row types punctuation: still the digit.
      {"& on the 1 key", SDLK_AMPERSAND, SDL_SCANCODE_1, '1'},
      {"- on the 6 key", SDLK_MINUS, SDL_SCANCODE_6, '6'},
      // A non-Latin layout: the letter at that place.
      {"Cyrillic ef", 0x0444, SDL_SCANCODE_A, 'A'},
      // Keys without a code of ours.
      {"mute", SDLK_MUTE, SDL_SCANCODE_MUTE, 0},
      {"unknown", SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(plat::VirtualKeyOf(c.key, c.scancode), c.vk) << c.name;
  }
}

// The scancode is unknown throughout, so the keycode alone has to be enough for these keys.
TEST(VirtualKeyOf, FunctionKeysAreConsecutive) {
  const SDL_Keycode keys[] = {SDLK_F1, SDLK_F2, SDLK_F3, SDLK_F4,  SDLK_F5,  SDLK_F6,
                              SDLK_F7, SDLK_F8, SDLK_F9, SDLK_F10, SDLK_F11, SDLK_F12};
  for (std::uint32_t i = 0; i < 12; ++i) {
    // F1 is 0x70 and F12, at i = 11, is 0x7B. The addition binds tighter than <<, so the label for
    // i = 0 reads F1.
    EXPECT_EQ(plat::VirtualKeyOf(keys[i], SDL_SCANCODE_UNKNOWN), 0x70 + i) << "F" << i + 1;
  }
}

// Enter types a carriage return, not a line feed, as in a Windows WM_CHAR message; 0 stands for no
// character.
TEST(ControlCharOf, GivesTheControlCharactersKeysType) {
  EXPECT_EQ(plat::ControlCharOf(SDLK_RETURN), '\r');
  EXPECT_EQ(plat::ControlCharOf(SDLK_KP_ENTER), '\r');
  EXPECT_EQ(plat::ControlCharOf(SDLK_ESCAPE), '\x1b');
  EXPECT_EQ(plat::ControlCharOf(SDLK_BACKSPACE), '\b');
  EXPECT_EQ(plat::ControlCharOf(SDLK_TAB), '\t');
  // Printable characters come from text input, not from here.
  EXPECT_EQ(plat::ControlCharOf(SDLK_SPACE), 0);
  EXPECT_EQ(plat::ControlCharOf(SDLK_a), 0);
  // SDLK_LEFT is its scancode 80 with a high bit set, so merely cutting it down to a char would
  // give 'P'.
  EXPECT_EQ(plat::ControlCharOf(SDLK_LEFT), 0);
}

// Space (0x20) and '~' (0x7E) are the two ends of the accepted range, and 0x7F lies just past it.
// Longer text gives 0 and not its first character, and so do empty text and a null pointer.
TEST(CharOfText, TakesOnePrintableAsciiCharacter) {
  const struct {
    const char* text;
    char expected;
  } cases[] = {
      {"a", 'a'},  {"A", 'A'},   {" ", ' '}, {"~", '~'},
      {"7", '7'},  {"", 0},      {"ab", 0},  {"\xc3\xa9", 0},  // e acute, two bytes of UTF-8
      {"\x7f", 0}, {nullptr, 0},
  };
  for (const auto& c : cases) {
    // The null case is labelled by a word, as it has no text to print.
    EXPECT_EQ(plat::CharOfText(c.text), c.expected) << (c.text != nullptr ? c.text : "null");
  }
}

}  // namespace
