#include "platform/sdl2/keymap.h"

namespace plat {
namespace {

// Windows virtual-key codes used below (letters and digits are their ASCII capitals).
constexpr std::uint32_t kVkBack = 0x08;
constexpr std::uint32_t kVkTab = 0x09;
constexpr std::uint32_t kVkReturn = 0x0D;
constexpr std::uint32_t kVkShift = 0x10;
constexpr std::uint32_t kVkControl = 0x11;
constexpr std::uint32_t kVkMenu = 0x12;
constexpr std::uint32_t kVkPause = 0x13;
constexpr std::uint32_t kVkCapital = 0x14;
constexpr std::uint32_t kVkEscape = 0x1B;
constexpr std::uint32_t kVkSpace = 0x20;
constexpr std::uint32_t kVkPrior = 0x21;
constexpr std::uint32_t kVkNext = 0x22;
constexpr std::uint32_t kVkEnd = 0x23;
constexpr std::uint32_t kVkHome = 0x24;
constexpr std::uint32_t kVkLeft = 0x25;
constexpr std::uint32_t kVkUp = 0x26;
constexpr std::uint32_t kVkRight = 0x27;
constexpr std::uint32_t kVkDown = 0x28;
constexpr std::uint32_t kVkSnapshot = 0x2C;
constexpr std::uint32_t kVkInsert = 0x2D;
constexpr std::uint32_t kVkDelete = 0x2E;
constexpr std::uint32_t kVkLWin = 0x5B;
constexpr std::uint32_t kVkRWin = 0x5C;
constexpr std::uint32_t kVkApps = 0x5D;
constexpr std::uint32_t kVkNumpad0 = 0x60;
constexpr std::uint32_t kVkMultiply = 0x6A;
constexpr std::uint32_t kVkAdd = 0x6B;
constexpr std::uint32_t kVkSubtract = 0x6D;
constexpr std::uint32_t kVkDecimal = 0x6E;
constexpr std::uint32_t kVkDivide = 0x6F;
constexpr std::uint32_t kVkF1 = 0x70;
constexpr std::uint32_t kVkF13 = 0x7C;
constexpr std::uint32_t kVkNumLock = 0x90;
constexpr std::uint32_t kVkScroll = 0x91;
constexpr std::uint32_t kVkOem1 = 0xBA;  // ;:
constexpr std::uint32_t kVkOemPlus = 0xBB;
constexpr std::uint32_t kVkOemComma = 0xBC;
constexpr std::uint32_t kVkOemMinus = 0xBD;
constexpr std::uint32_t kVkOemPeriod = 0xBE;
constexpr std::uint32_t kVkOem2 = 0xBF;  // /?
constexpr std::uint32_t kVkOem3 = 0xC0;  // `~
constexpr std::uint32_t kVkOem4 = 0xDB;  // [{
constexpr std::uint32_t kVkOem5 = 0xDC;  // \|
constexpr std::uint32_t kVkOem6 = 0xDD;  // ]}
constexpr std::uint32_t kVkOem7 = 0xDE;  // '"

struct KeyEntry {
  SDL_Keycode key;
  std::uint32_t vk;
};

// Keys that are not letters, digits or runs of function keys.
constexpr KeyEntry kKeys[] = {
    {SDLK_BACKSPACE, kVkBack},
    {SDLK_TAB, kVkTab},
    {SDLK_RETURN, kVkReturn},
    {SDLK_KP_ENTER, kVkReturn},
    {SDLK_LSHIFT, kVkShift},
    {SDLK_RSHIFT, kVkShift},
    {SDLK_LCTRL, kVkControl},
    {SDLK_RCTRL, kVkControl},
    {SDLK_LALT, kVkMenu},
    {SDLK_RALT, kVkMenu},
    {SDLK_PAUSE, kVkPause},
    {SDLK_CAPSLOCK, kVkCapital},
    {SDLK_ESCAPE, kVkEscape},
    {SDLK_SPACE, kVkSpace},
    {SDLK_PAGEUP, kVkPrior},
    {SDLK_PAGEDOWN, kVkNext},
    {SDLK_END, kVkEnd},
    {SDLK_HOME, kVkHome},
    {SDLK_LEFT, kVkLeft},
    {SDLK_UP, kVkUp},
    {SDLK_RIGHT, kVkRight},
    {SDLK_DOWN, kVkDown},
    {SDLK_PRINTSCREEN, kVkSnapshot},
    {SDLK_INSERT, kVkInsert},
    {SDLK_DELETE, kVkDelete},
    {SDLK_LGUI, kVkLWin},
    {SDLK_RGUI, kVkRWin},
    {SDLK_APPLICATION, kVkApps},
    {SDLK_KP_MULTIPLY, kVkMultiply},
    {SDLK_KP_PLUS, kVkAdd},
    {SDLK_KP_MINUS, kVkSubtract},
    {SDLK_KP_PERIOD, kVkDecimal},
    {SDLK_KP_DIVIDE, kVkDivide},
    {SDLK_NUMLOCKCLEAR, kVkNumLock},
    {SDLK_SCROLLLOCK, kVkScroll},
    {SDLK_SEMICOLON, kVkOem1},
    {SDLK_EQUALS, kVkOemPlus},
    {SDLK_COMMA, kVkOemComma},
    {SDLK_MINUS, kVkOemMinus},
    {SDLK_PERIOD, kVkOemPeriod},
    {SDLK_SLASH, kVkOem2},
    {SDLK_BACKQUOTE, kVkOem3},
    {SDLK_LEFTBRACKET, kVkOem4},
    {SDLK_BACKSLASH, kVkOem5},
    {SDLK_RIGHTBRACKET, kVkOem6},
    {SDLK_QUOTE, kVkOem7},
};

// Key codes of the keypad digits, in order from 0 to 9.
constexpr SDL_Keycode kKeypadDigits[] = {SDLK_KP_0, SDLK_KP_1, SDLK_KP_2, SDLK_KP_3, SDLK_KP_4,
                                         SDLK_KP_5, SDLK_KP_6, SDLK_KP_7, SDLK_KP_8, SDLK_KP_9};

// Key codes of F1 to F12 and of F13 to F24; each run is contiguous in SDL.
constexpr int kFunctionKeysPerRun = 12;

std::uint32_t VirtualKeyOfCode(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<std::uint32_t>('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<std::uint32_t>('0' + (key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12) return kVkF1 + static_cast<std::uint32_t>(key - SDLK_F1);
  if (key >= SDLK_F13 && key < SDLK_F13 + kFunctionKeysPerRun)
    return kVkF13 + static_cast<std::uint32_t>(key - SDLK_F13);
  for (std::uint32_t i = 0; i < 10; ++i) {
    if (kKeypadDigits[i] == key) return kVkNumpad0 + i;
  }
  for (const KeyEntry& entry : kKeys) {
    if (entry.key == key) return entry.vk;
  }
  return 0;
}

}  // namespace

std::uint32_t VirtualKeyOf(SDL_Keycode key, SDL_Scancode scancode) {
  // The digit row gives digit codes on every layout, also where its keys type
  // punctuation without Shift. SDL numbers the row 1 to 9, then 0.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
    return static_cast<std::uint32_t>('1' + (scancode - SDL_SCANCODE_1));
  if (scancode == SDL_SCANCODE_0) return '0';
  const std::uint32_t vk = VirtualKeyOfCode(key);
  if (vk != 0) return vk;
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    return static_cast<std::uint32_t>('A' + (scancode - SDL_SCANCODE_A));
  return 0;
}

char ControlCharOf(SDL_Keycode key) {
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return '\r';
    case SDLK_ESCAPE:
      return '\x1b';
    case SDLK_BACKSPACE:
      return '\b';
    case SDLK_TAB:
      return '\t';
    default:
      return 0;
  }
}

char CharOfText(const char* utf8) {
  if (utf8 == nullptr) return 0;
  const unsigned char first = static_cast<unsigned char>(utf8[0]);
  if (first < 0x20 || first > 0x7E || utf8[1] != '\0') return 0;
  return static_cast<char>(first);
}

}  // namespace plat
