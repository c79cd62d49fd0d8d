#include "platform/web/keymap.h"

#include <cstring>

#include "platform/codes.h"

namespace plat {
namespace {

struct KeyEntry {
  const char* code;
  std::uint32_t vk;
};

// Keys that are not letters, digits or runs of numbered keys, by their place.
constexpr KeyEntry kKeys[] = {
    {"Backspace", vk::kBack},
    {"Tab", vk::kTab},
    {"Enter", vk::kReturn},
    {"NumpadEnter", vk::kReturn},
    {"ShiftLeft", vk::kShift},
    {"ShiftRight", vk::kShift},
    {"ControlLeft", vk::kControl},
    {"ControlRight", vk::kControl},
    {"AltLeft", vk::kMenu},
    {"AltRight", vk::kMenu},
    {"Pause", vk::kPause},
    {"CapsLock", vk::kCapital},
    {"Escape", vk::kEscape},
    {"Space", vk::kSpace},
    {"PageUp", vk::kPrior},
    {"PageDown", vk::kNext},
    {"End", vk::kEnd},
    {"Home", vk::kHome},
    {"ArrowLeft", vk::kLeft},
    {"ArrowUp", vk::kUp},
    {"ArrowRight", vk::kRight},
    {"ArrowDown", vk::kDown},
    {"PrintScreen", vk::kSnapshot},
    {"Insert", vk::kInsert},
    {"Delete", vk::kDelete},
    {"MetaLeft", vk::kLWin},
    {"MetaRight", vk::kRWin},
    {"OSLeft", vk::kLWin},  // older browsers' names of the same keys
    {"OSRight", vk::kRWin},
    {"ContextMenu", vk::kApps},
    {"NumpadMultiply", vk::kMultiply},
    {"NumpadAdd", vk::kAdd},
    {"NumpadSubtract", vk::kSubtract},
    {"NumpadDecimal", vk::kDecimal},
    {"NumpadDivide", vk::kDivide},
    {"NumLock", vk::kNumLock},
    {"ScrollLock", vk::kScroll},
    {"Semicolon", vk::kOem1},
    {"Equal", vk::kOemPlus},
    {"Comma", vk::kOemComma},
    {"Minus", vk::kOemMinus},
    {"Period", vk::kOemPeriod},
    {"Slash", vk::kOem2},
    {"Backquote", vk::kOem3},
    {"BracketLeft", vk::kOem4},
    {"Backslash", vk::kOem5},
    {"BracketRight", vk::kOem6},
    {"Quote", vk::kOem7},
};

constexpr int kFunctionKeys = 24;  // F1 to F24

// The number that follows `prefix` in `code`, from 0 to `last`; -1 when `code` is not
// the prefix followed by such a number.
int NumberAfter(const char* code, const char* prefix, int last) {
  const std::size_t length = std::strlen(prefix);
  if (std::strncmp(code, prefix, length) != 0) return -1;
  const char* digits = code + length;
  if (digits[0] < '0' || digits[0] > '9') return -1;
  int number = 0;
  for (const char* digit = digits; *digit != '\0'; ++digit) {
    if (*digit < '0' || *digit > '9' || digit - digits >= 2) return -1;
    number = number * 10 + (*digit - '0');
  }
  if (digits[0] == '0' && digits[1] != '\0') return -1;  // no leading zeros
  return number <= last ? number : -1;
}

// The upper-case letter that `text` is when it is one Latin letter, else 0.
char LatinLetter(const char* text) {
  if (text[0] == '\0' || text[1] != '\0') return 0;
  if (text[0] >= 'a' && text[0] <= 'z') return static_cast<char>(text[0] - 'a' + 'A');
  if (text[0] >= 'A' && text[0] <= 'Z') return text[0];
  return 0;
}

}  // namespace

std::uint32_t VirtualKeyOfWebKey(const char* code, const char* key) {
  if (code == nullptr) code = "";
  if (key == nullptr) key = "";
  const int digit = NumberAfter(code, "Digit", 9);
  if (digit >= 0) return vk::kDigit0 + static_cast<std::uint32_t>(digit);
  char letter = LatinLetter(key);
  if (letter == 0 && std::strncmp(code, "Key", 3) == 0) letter = LatinLetter(code + 3);
  if (letter != 0) return vk::kLetterA + static_cast<std::uint32_t>(letter - 'A');
  const int keypad = NumberAfter(code, "Numpad", 9);
  if (keypad >= 0) return vk::kNumpad0 + static_cast<std::uint32_t>(keypad);
  const int function = NumberAfter(code, "F", kFunctionKeys);
  if (function >= 1) return vk::kF1 + static_cast<std::uint32_t>(function - 1);
  for (const KeyEntry& entry : kKeys) {
    if (std::strcmp(entry.code, code) == 0) return entry.vk;
  }
  return 0;
}

char CharOfWebKey(const char* key) {
  if (key == nullptr || key[0] == '\0') return 0;
  if (key[1] == '\0') {
    const unsigned char only = static_cast<unsigned char>(key[0]);
    return only >= 0x20 && only <= 0x7E ? static_cast<char>(only) : 0;
  }
  if (std::strcmp(key, "Enter") == 0) return '\r';
  if (std::strcmp(key, "Escape") == 0) return '\x1b';
  if (std::strcmp(key, "Backspace") == 0) return '\b';
  if (std::strcmp(key, "Tab") == 0) return '\t';
  return 0;
}

}  // namespace plat
