/*
 * Turns what SDL reports about a key into the codes of Windows key and character messages, keeping
 * no state between calls. A virtual key is sought in three steps, and the first that answers wins:
 * the physical digit row, the layout's key code, then the physical letter position. Characters
 * take two separate paths: control characters come from the key code, printable ones from the text
 * of an input event. In each path 0 means that there is nothing to report.
 */
#include "platform/sdl2/keymap.h"

#include "platform/codes.h"

namespace plat {
namespace {

// One key code and its virtual key; several key codes may share one, as both Shift keys do, so the
// table cannot be read backwards without losing the side.
struct KeyEntry {
  SDL_Keycode key;
  std::uint32_t vk;
};

// Keys that are not letters, digits or runs of function keys.
constexpr KeyEntry kKeys[] = {
    {SDLK_BACKSPACE, vk::kBack},
    {SDLK_TAB, vk::kTab},
    {SDLK_RETURN, vk::kReturn},
    {SDLK_KP_ENTER, vk::kReturn},
    {SDLK_LSHIFT, vk::kShift},
    {SDLK_RSHIFT, vk::kShift},
    {SDLK_LCTRL, vk::kControl},
    {SDLK_RCTRL, vk::kControl},
    {SDLK_LALT, vk::kMenu},
    {SDLK_RALT, vk::kMenu},
    {SDLK_PAUSE, vk::kPause},
    {SDLK_CAPSLOCK, vk::kCapital},
    {SDLK_ESCAPE, vk::kEscape},
    {SDLK_SPACE, vk::kSpace},
    {SDLK_PAGEUP, vk::kPrior},
    {SDLK_PAGEDOWN, vk::kNext},
    {SDLK_END, vk::kEnd},
    {SDLK_HOME, vk::kHome},
    {SDLK_LEFT, vk::kLeft},
    {SDLK_UP, vk::kUp},
    {SDLK_RIGHT, vk::kRight},
    {SDLK_DOWN, vk::kDown},
    {SDLK_PRINTSCREEN, vk::kSnapshot},
    {SDLK_INSERT, vk::kInsert},
    {SDLK_DELETE, vk::kDelete},
    {SDLK_LGUI, vk::kLWin},
    {SDLK_RGUI, vk::kRWin},
    {SDLK_APPLICATION, vk::kApps},
    {SDLK_KP_MULTIPLY, vk::kMultiply},
    {SDLK_KP_PLUS, vk::kAdd},
    {SDLK_KP_MINUS, vk::kSubtract},
    {SDLK_KP_PERIOD, vk::kDecimal},
    {SDLK_KP_DIVIDE, vk::kDivide},
    {SDLK_NUMLOCKCLEAR, vk::kNumLock},
    {SDLK_SCROLLLOCK, vk::kScroll},
    {SDLK_SEMICOLON, vk::kOem1},
    {SDLK_EQUALS, vk::kOemPlus},
    {SDLK_COMMA, vk::kOemComma},
    {SDLK_MINUS, vk::kOemMinus},
    {SDLK_PERIOD, vk::kOemPeriod},
    {SDLK_SLASH, vk::kOem2},
    {SDLK_BACKQUOTE, vk::kOem3},
    {SDLK_LEFTBRACKET, vk::kOem4},
    {SDLK_BACKSLASH, vk::kOem5},
    {SDLK_RIGHTBRACKET, vk::kOem6},
    {SDLK_QUOTE, vk::kOem7},
};

// Key codes of the keypad digits, in order from 0 to 9.
constexpr SDL_Keycode kKeypadDigits[] = {SDLK_KP_0, SDLK_KP_1, SDLK_KP_2, SDLK_KP_3, SDLK_KP_4,
                                         SDLK_KP_5, SDLK_KP_6, SDLK_KP_7, SDLK_KP_8, SDLK_KP_9};

// Key codes of F1 to F12 and of F13 to F24; each run is contiguous in SDL.
constexpr int kFunctionKeysPerRun = 12;

// Contiguous runs are computed as an offset from their first key, so SDLK_c gives kLetterA + 2;
// the rest is looked up.
std::uint32_t VirtualKeyOfCode(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z)
    return vk::kLetterA + static_cast<std::uint32_t>(key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return vk::kDigit0 + static_cast<std::uint32_t>(key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12) return vk::kF1 + static_cast<std::uint32_t>(key - SDLK_F1);
  // A run of its own, because SDL's codes for F13 onwards do not follow on from F12.
  if (key >= SDLK_F13 && key < SDLK_F13 + kFunctionKeysPerRun)
    return vk::kF13 + static_cast<std::uint32_t>(key - SDLK_F13);
  // SDL numbers the keypad 1 to 9 and then 0, so an offset from SDLK_KP_0 would not work; the
  // index in the array is the digit.
  for (std::uint32_t i = 0; i < 10; ++i) {
    if (kKeypadDigits[i] == key) return vk::kNumpad0 + i;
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
    return vk::kDigit0 + 1 + static_cast<std::uint32_t>(scancode - SDL_SCANCODE_1);
  if (scancode == SDL_SCANCODE_0) return vk::kDigit0;
  const std::uint32_t vk = VirtualKeyOfCode(key);
  if (vk != 0) return vk;
  // Reached only when the key code named nothing: on a Cyrillic layout the key at the A position
  // still gives kLetterA, while on a French one the key code has already decided.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    return vk::kLetterA + static_cast<std::uint32_t>(scancode - SDL_SCANCODE_A);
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
  // The order matters: an empty string fails the first test, so the byte after its terminator is
  // never read. The lead byte of a multi-byte character is above 0x7E, and "ab" fails on its
  // second byte; all give 0.
  if (first < 0x20 || first > 0x7E || utf8[1] != '\0') return 0;
  return static_cast<char>(first);
}

}  // namespace plat
