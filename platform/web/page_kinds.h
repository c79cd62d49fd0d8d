// The kinds of input the page hands to the program, numbered here alone: the build writes
// these names and numbers into the page (make_page.cmake reads this enumeration, and the
// message-box kinds of platform/codes.h), so the two sides cannot disagree.
#pragma once

namespace plat {

// In the order of their numbers from 0, one a line, without values of their own.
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
