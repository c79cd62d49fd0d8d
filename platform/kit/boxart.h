// The message box that the SDL back end draws itself where SDL cannot show its own: where
// its parts go and what it looks like, worked out without a window so that they can be
// tested on their own. The text is drawn by the kit's text routine (text.h), as TextOutA's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kit/rect.h"

namespace plat {

struct BoxLayout {
  int width = 0;  // the whole box in pixels
  int height = 0;
  Rect titleStrip;    // the caption's band along the top
  std::string title;  // the caption, shortened with "..." if it is too wide
  int titleLeft = 0;  // top-left corner of the caption's line
  int titleTop = 0;
  std::vector<std::string> lines;  // the text, one entry a line as shown
  int textLeft = 0;                // top-left corner of the first line of text
  int textTop = 0;
  int lineStep = 0;  // pixels from one line's top to the next
  Rect button;       // the OK button
};

// Lays out a box showing `text` under `caption` within maxWidth x maxHeight pixels (the
// screen). The text breaks into lines at each "\n" (a final "\n" starts no line of its
// own) and wherever a line is too wide: at the last space that fits, or inside a word too
// wide for a line. Lines that do not fit in the height are left out, and the last one shown
// ends in "...".
BoxLayout LayOutBox(const std::string& text, const std::string& caption, int maxWidth,
                    int maxHeight);

// Pixels from the pen's start to its end after drawing `text` with the kit's font.
int BoxTextWidth(const std::string& text);

// Draws the laid-out box into layout.width x layout.height pixels of 0x00RRGGBB, rows
// `pitch` pixels apart; the button looks pushed in while `buttonDown`.
void DrawBox(const BoxLayout& layout, bool buttonDown, std::uint32_t* pixels, int pitch);

}  // namespace plat
