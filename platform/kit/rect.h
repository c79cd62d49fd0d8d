// A rectangle of pixels, as the kit's rules place things: the picture on a back end's
// output (present.h), the parts of a drawn message box (boxart.h).
#pragma once

namespace plat {

struct Rect {
  int x = 0;  // the top-left pixel
  int y = 0;
  int width = 0;
  int height = 0;

  bool Contains(int px, int py) const {
    return px >= x && px < x + width && py >= y && py < y + height;
  }
};

}  // namespace plat
