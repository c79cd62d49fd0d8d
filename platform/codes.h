// The codes that back ends and the layer speak to each other: the virtual-key codes of key
// messages and the kinds of message box. Declared once here; the layer's Windows names
// (VK_*) are defined from them, and every back end maps its own keys and boxes onto them.
#pragma once

#include <cstdint>

namespace plat {

// Virtual-key codes: what InputEvent::key carries and what key messages hold in wParam.
// Letters and digits are their upper-case ASCII codes ('A', '0').
namespace vk {
inline constexpr std::uint32_t kBack = 0x08;
inline constexpr std::uint32_t kTab = 0x09;
inline constexpr std::uint32_t kReturn = 0x0D;
inline constexpr std::uint32_t kShift = 0x10;
inline constexpr std::uint32_t kControl = 0x11;
inline constexpr std::uint32_t kMenu = 0x12;  // Alt
inline constexpr std::uint32_t kPause = 0x13;
inline constexpr std::uint32_t kCapital = 0x14;  // Caps Lock
inline constexpr std::uint32_t kEscape = 0x1B;
inline constexpr std::uint32_t kSpace = 0x20;
inline constexpr std::uint32_t kPrior = 0x21;  // Page Up
inline constexpr std::uint32_t kNext = 0x22;   // Page Down
inline constexpr std::uint32_t kEnd = 0x23;
inline constexpr std::uint32_t kHome = 0x24;
inline constexpr std::uint32_t kLeft = 0x25;
inline constexpr std::uint32_t kUp = 0x26;
inline constexpr std::uint32_t kRight = 0x27;
inline constexpr std::uint32_t kDown = 0x28;
inline constexpr std::uint32_t kSnapshot = 0x2C;  // Print Screen
inline constexpr std::uint32_t kInsert = 0x2D;
inline constexpr std::uint32_t kDelete = 0x2E;
inline constexpr std::uint32_t kDigit0 = 0x30;   // '0'; the digits follow in order
inline constexpr std::uint32_t kLetterA = 0x41;  // 'A'; the letters follow in order
inline constexpr std::uint32_t kLWin = 0x5B;
inline constexpr std::uint32_t kRWin = 0x5C;
inline constexpr std::uint32_t kApps = 0x5D;     // the menu key
inline constexpr std::uint32_t kNumpad0 = 0x60;  // keypad digits 0 to 9 follow in order
inline constexpr std::uint32_t kMultiply = 0x6A;
inline constexpr std::uint32_t kAdd = 0x6B;
inline constexpr std::uint32_t kSubtract = 0x6D;
inline constexpr std::uint32_t kDecimal = 0x6E;
inline constexpr std::uint32_t kDivide = 0x6F;
inline constexpr std::uint32_t kF1 = 0x70;  // F1 to F24 follow in order
inline constexpr std::uint32_t kF13 = 0x7C;
inline constexpr std::uint32_t kNumLock = 0x90;
inline constexpr std::uint32_t kScroll = 0x91;
inline constexpr std::uint32_t kOem1 = 0xBA;  // ;: on a US layout
inline constexpr std::uint32_t kOemPlus = 0xBB;
inline constexpr std::uint32_t kOemComma = 0xBC;
inline constexpr std::uint32_t kOemMinus = 0xBD;
inline constexpr std::uint32_t kOemPeriod = 0xBE;
inline constexpr std::uint32_t kOem2 = 0xBF;  // /?
inline constexpr std::uint32_t kOem3 = 0xC0;  // `~
inline constexpr std::uint32_t kOem4 = 0xDB;  // [{
inline constexpr std::uint32_t kOem5 = 0xDC;  // \|
inline constexpr std::uint32_t kOem6 = 0xDD;  // ]}
inline constexpr std::uint32_t kOem7 = 0xDE;  // '"
}  // namespace vk

// What a message box shows beside its text, from the icon bits of its style.
enum class MessageBoxKind {
  Plain,        // no icon
  Error,        // MB_ICONERROR
  Question,     // MB_ICONQUESTION
  Warning,      // MB_ICONWARNING
  Information,  // MB_ICONINFORMATION
};

}  // namespace plat
