// The kinds of input the page hands to the program, numbered here alone: the build writes
// these names and numbers into the page (make_page.cmake reads this enumeration, and the
// message-box kinds of platform/codes.h), so the two sides cannot disagree.
#pragma once

namespace plat {

// Numbered by their place from 0: the page takes them so, so none has a value of its own.
enum PageInput : int {
  kPageNone,      // nothing pending
  kPageKeyDown,   // a key pressed or auto-repeated
  kPageKeyUp,     // a key released
  kPageActive,    // visible and focused again
  kPageInactive,  // hidden, or the focus went elsewhere
  kPagePointer,   // the pointer moved over the page
  kPageResized,   // the canvas changed size (or the screen its density), or the scaling
};

}  // namespace plat
