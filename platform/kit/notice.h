// The notice a back end shows over what is on the screen for a moment after F12: its text
// (ShotNoticeText in shot.h), where it stands and how large, and its pixels. Drawn by the
// platform over the output, never into the program's frame, so a saved or recorded frame
// never shows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/kit/rect.h"

namespace plat {

// How long a notice stands, in milliseconds.
constexpr int kNoticeShowMs = 2000;
// White text on dark grey, apart from the black margins it mostly stands in.
constexpr std::uint32_t kNoticeInk = 0x00FFFFFFu;
constexpr std::uint32_t kNoticePaper = 0x00303030u;

struct NoticeLayout {
  Rect box;                        // on the output; empty where there is nothing to show
  int scale = 0;                   // output pixels a font pixel, on each axis
  std::vector<std::string> lines;  // the text broken into the lines it is drawn in
};

// Where a notice of `text` stands on an output of outputWidth x outputHeight pixels whose
// frame is shown in `picture`: its font enlarged in whole steps as the output grows (one
// step for every 640 x 480), its lines broken between words to fit, in the black margin
// below the picture where the text fits whole there, else in a bar beside it, else over the
// picture's foot.
NoticeLayout LayOutNotice(const std::string& text, int outputWidth, int outputHeight,
                          const Rect& picture);

// The notice's pixels: box.width x box.height 0x00RRGGBB values, rows box.width apart.
std::vector<std::uint32_t> DrawNotice(const NoticeLayout& layout);

// The same drawn over an output of `width` x `height` pixels, rows `pitch` bytes apart, in
// the layout's box, for a back end that writes the output's pixels itself. `small` is the
// caller's, for the text at the font's own size; nothing is drawn where it is too small.
// The output is only written, never read.
void DrawNoticeOver(const NoticeLayout& layout, std::uint8_t* pixels, int width, int height,
                    std::ptrdiff_t pitch, std::vector<std::uint32_t>& small);

}  // namespace plat
