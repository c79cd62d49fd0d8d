// What a key event of the page means as a Windows key message. The page hands over the
// event's `code` (the key's place on the keyboard) and `key` (what it means on the layout
// in use) as they are.
#pragma once

#include <cstdint>

namespace plat {

// The Windows virtual-key code of a key, 0 for a key without one. Keys of the digit row
// give their digit on every layout; a key that types a Latin letter gives that letter
// wherever the layout puts it; a letter key of a layout without Latin letters gives the
// letter of its place; every other key goes by its place.
std::uint32_t VirtualKeyOfWebKey(const char* code, const char* key);

// Calls `visit` with every `code` that VirtualKeyOfWebKey knows, each once.
void ForEachWebKeyCode(void (*visit)(const char* code, void* context), void* context);

// The character a key types as one byte: its `key` if that is one printable ASCII
// character, the control character of Enter, Escape, Backspace and Tab, else 0.
char CharOfWebKey(const char* key);

}  // namespace plat
