// What an SDL key event means as a Windows key message.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace plat {

// The Windows virtual-key code of a key, 0 for a key without one. Keys of the digit row
// give their digit on every layout; otherwise the key code (which follows the keyboard
// layout) decides, and where it names no key of the table, as for the letters of a
// non-Latin layout, the physical position decides for letters.
std::uint32_t VirtualKeyOf(SDL_Keycode key, SDL_Scancode scancode);

// The control character that a key types (Enter, Escape, Backspace, Tab), 0 for others.
// Text input events carry printable characters only, so these come from here.
char ControlCharOf(SDL_Keycode key);

// The character of a text input event as one byte: its only character if that is
// printable ASCII, else 0.
char CharOfText(const char* utf8);

}  // namespace plat
