/*
 * Turns the two strings of a browser key event into a Windows virtual-key code or a one-byte
 * character, from constant tables and without state. A lookup tries the digit row, then the letter
 * typed, then the letter of the key's place, then the other numbered runs and last the table of
 * single keys; the first hit wins. The walk over the codes reads the same tables, so a key added
 * to one of them is both mapped and listed.
 */
#include "platform/web/keymap.h"

#include <cstdio>
#include <cstring>

#include "platform/codes.h"

namespace plat {
namespace {

// A code matched as a whole. Several codes may share one virtual key, as the left and right Shift
// do.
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

// Keys named by a prefix and a number, their codes following in order.
struct KeyRun {
  const char* prefix;
  int first;  // the number of the first key
  int last;
  std::uint32_t vk;  // the first key's
};

// Kept apart from the other runs because it is tried before the letters and they are tried after
// them.
constexpr KeyRun kDigitRow = {"Digit", 0, 9, vk::kDigit0};
constexpr KeyRun kOtherRuns[] = {
    {"Numpad", 0, 9, vk::kNumpad0},
    {"F", 1, 24, vk::kF1},
};
constexpr char kLetterPrefix[] = "Key";

// The virtual key of `code` when it is one of `run`'s, else 0. Numbers have no leading zeros.
std::uint32_t KeyOfRun(const KeyRun& run, const char* code) {
  const std::size_t length = std::strlen(run.prefix);
  if (std::strncmp(code, run.prefix, length) != 0) return 0;
  const char* digits = code + length;
  // "Numpad" alone and "NumpadAdd" share a run's prefix but stop here; the latter is then found in
  // kKeys.
  if (digits[0] < '0' || digits[0] > '9') return 0;
  int number = 0;
  for (const char* digit = digits; *digit != '\0'; ++digit) {
    // A third digit ends the match, so the number stays below 100 and cannot overflow.
    if (*digit < '0' || *digit > '9' || digit - digits >= 2) return 0;
    number = number * 10 + (*digit - '0');
  }
  // Without this "F01" would count as 1 and pass for F1. A lone "0" goes through, as "Digit0"
  // needs.
  if (digits[0] == '0' && digits[1] != '\0') return 0;
  if (number < run.first || number > run.last) return 0;
  // "F13" gives 13 - 1 = 12, so the twelfth code after that of F1.
  return run.vk + static_cast<std::uint32_t>(number - run.first);
}

// Calls `visit` with the code of each of `run`'s keys.
void ForEachCodeOfRun(const KeyRun& run, void (*visit)(const char* code, void* context),
                      void* context) {
  char code[16];
  for (int number = run.first; number <= run.last; ++number) {
    std::snprintf(code, sizeof code, "%s%d", run.prefix, number);
    visit(code, context);
  }
}

// The upper-case letter that `text` is when it is one Latin letter, else 0.
char LatinLetter(const char* text) {
  // The test for an empty text comes first, so that text[1] is read only when it exists. A letter
  // of several UTF-8 bytes fails the second test.
  if (text[0] == '\0' || text[1] != '\0') return 0;
  if (text[0] >= 'a' && text[0] <= 'z') return static_cast<char>(text[0] - 'a' + 'A');
  if (text[0] >= 'A' && text[0] <= 'Z') return text[0];
  return 0;
}

}  // namespace

std::uint32_t VirtualKeyOfWebKey(const char* code, const char* key) {
  // A null string counts as empty and matches nothing, so the other one can still decide.
  if (code == nullptr) code = "";
  if (key == nullptr) key = "";
  // Before the letters, so that a digit-row key keeps its digit even on a layout where it types a
  // letter.
  const std::uint32_t digit = KeyOfRun(kDigitRow, code);
  if (digit != 0) return digit;
  char letter = LatinLetter(key);
  const std::size_t prefix = sizeof kLetterPrefix - 1;
  // The place counts only when the key types no Latin letter: "KeyQ" typing "a" gives A, while
  // "KeyA" typing a Cyrillic letter gives A by its place.
  if (letter == 0 && std::strncmp(code, kLetterPrefix, prefix) == 0) {
    letter = LatinLetter(code + prefix);
  }
  if (letter != 0) return vk::kLetterA + static_cast<std::uint32_t>(letter - 'A');
  for (const KeyRun& run : kOtherRuns) {
    const std::uint32_t numbered = KeyOfRun(run, code);
    if (numbered != 0) return numbered;
  }
  for (const KeyEntry& entry : kKeys) {
    if (std::strcmp(entry.code, code) == 0) return entry.vk;
  }
  return 0;
}

// The codes of digits, letters and numbered keys are built in a local buffer that the next one
// overwrites, so `visit` must copy a code it wants to keep.
void ForEachWebKeyCode(void (*visit)(const char* code, void* context), void* context) {
  ForEachCodeOfRun(kDigitRow, visit, context);
  char letter[8];
  for (char place = 'A'; place <= 'Z'; ++place) {
    std::snprintf(letter, sizeof letter, "%s%c", kLetterPrefix, place);
    visit(letter, context);
  }
  for (const KeyRun& run : kOtherRuns) ForEachCodeOfRun(run, visit, context);
  for (const KeyEntry& entry : kKeys) visit(entry.code, context);
}

char CharOfWebKey(const char* key) {
  if (key == nullptr || key[0] == '\0') return 0;
  if (key[1] == '\0') {
    // Unsigned, so that bytes from 0x80 up compare as such whether or not char is signed.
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
