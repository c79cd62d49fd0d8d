#include "platform/kit/notice.h"

#include <algorithm>

#include "platform/kit/text.h"

namespace plat {
namespace {

// The output of one font step, and the room around the text, in font pixels.
constexpr int kStepWidth = 640;
constexpr int kStepHeight = 480;
constexpr int kPadding = 3;

int Width(const std::string& text) { return TextWidth(text.data(), static_cast<int>(text.size())); }

// The text in lines at most `width` font pixels wide, broken between words; a word wider
// than that is broken where it must be, or, unless `breakWords`, makes the text not fit.
bool BreakLines(const std::string& text, int width, bool breakWords,
                std::vector<std::string>& lines) {
  lines.clear();
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(at, end - at);
    at = end + 1;
    const std::string joined = line.empty() ? word : line + " " + word;
    if (Width(joined) <= width) {
      line = joined;
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    line.clear();
    if (Width(word) > width && !breakWords) return false;
    while (Width(word) > width) {
      std::size_t fits = 1;
      while (fits < word.size() && Width(word.substr(0, fits + 1)) <= width) ++fits;
      lines.push_back(word.substr(0, fits));
      word.erase(0, fits);
    }
    line = word;
  }
  if (!line.empty()) lines.push_back(line);
  return !lines.empty();
}

// The notice laid out in `region` of the output: centred across it, at its middle or its
// bottom. False where it does not fit.
bool LayOutIn(const std::string& text, const Rect& region, int scale, bool atBottom,
              bool breakWords, NoticeLayout& layout) {
  const int room = region.width / scale - 2 * kPadding;
  if (region.width <= 0 || region.height <= 0 || room <= 0) return false;
  if (!BreakLines(text, room, breakWords, layout.lines)) return false;
  int widest = 0;
  for (const std::string& line : layout.lines) widest = std::max(widest, Width(line));
  int lineCount = static_cast<int>(layout.lines.size());
  const int most = (region.height / scale - 2 * kPadding) / TextLineHeight();
  if (lineCount > most) {
    if (!breakWords || most <= 0) return false;
    layout.lines.resize(static_cast<std::size_t>(most));
    lineCount = most;
  }
  layout.scale = scale;
  layout.box.width = (widest + 2 * kPadding) * scale;
  layout.box.height = (lineCount * TextLineHeight() + 2 * kPadding) * scale;
  layout.box.x = region.x + (region.width - layout.box.width) / 2;
  layout.box.y = atBottom ? region.y + region.height - layout.box.height
                          : region.y + (region.height - layout.box.height) / 2;
  return true;
}

}  // namespace

NoticeLayout LayOutNotice(const std::string& text, int outputWidth, int outputHeight,
                          const Rect& picture) {
  NoticeLayout layout;
  if (text.empty() || outputWidth <= 0 || outputHeight <= 0) return layout;
  const int scale = std::max(1, std::min(outputWidth / kStepWidth, outputHeight / kStepHeight));
  const int below = picture.y + picture.height;
  const int right = picture.x + picture.width;
  // The picture is centred, so the bar below is as high as the one above, or one row higher.
  const Rect margins[] = {
      {0, below, outputWidth, outputHeight - below},
      {right, 0, outputWidth - right, outputHeight},
      {0, 0, picture.x, outputHeight},
  };
  for (std::size_t i = 0; i < 3; ++i) {
    if (LayOutIn(text, margins[i], scale, i > 0, false, layout)) return layout;
  }
  // The picture's foot; the whole output where the picture lies outside it.
  Rect over = picture;
  if (over.width <= 0 || over.height <= 0 || over.x < 0 || over.y < 0 ||
      over.x + over.width > outputWidth || over.y + over.height > outputHeight) {
    over = Rect{0, 0, outputWidth, outputHeight};
  }
  for (int step = scale; step >= 1; --step) {
    if (LayOutIn(text, over, step, true, true, layout)) return layout;
  }
  return NoticeLayout{};
}

std::vector<std::uint32_t> DrawNotice(const NoticeLayout& layout) {
  if (layout.scale <= 0 || layout.box.width <= 0 || layout.box.height <= 0) return {};
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(layout.box.width) * layout.box.height);
  NoticeLayout here = layout;
  here.box.x = 0;
  here.box.y = 0;
  std::vector<std::uint32_t> small;
  DrawNoticeOver(here, reinterpret_cast<std::uint8_t*>(pixels.data()), layout.box.width,
                 layout.box.height, static_cast<std::ptrdiff_t>(layout.box.width) * 4, small);
  return pixels;
}

void DrawNoticeOver(const NoticeLayout& layout, std::uint8_t* pixels, int width, int height,
                    std::ptrdiff_t pitch, std::vector<std::uint32_t>& small) {
  const int scale = layout.scale;
  const Rect& box = layout.box;
  if (pixels == nullptr || scale <= 0 || box.width <= 0 || box.height <= 0 || box.x < 0 ||
      box.y < 0 || box.x + box.width > width || box.y + box.height > height) {
    return;
  }
  // Drawn at the font's own size, then each pixel made a scale x scale block.
  const int smallWidth = box.width / scale;
  const int smallHeight = box.height / scale;
  small.assign(static_cast<std::size_t>(smallWidth) * smallHeight, kNoticePaper);
  const TextCanvas canvas{reinterpret_cast<std::uint8_t*>(small.data()), smallWidth, smallHeight,
                          static_cast<std::ptrdiff_t>(smallWidth) * 4};
  int y = kPadding;
  for (const std::string& line : layout.lines) {
    DrawText(canvas, kPadding, y, line.data(), static_cast<int>(line.size()), kNoticeInk);
    y += TextLineHeight();
  }
  for (int py = 0; py < box.height; ++py) {
    const std::uint32_t* from = small.data() + static_cast<std::size_t>(py / scale) * smallWidth;
    auto* to = reinterpret_cast<std::uint32_t*>(pixels + (box.y + py) * pitch) + box.x;
    for (int px = 0; px < box.width; ++px) to[px] = from[px / scale];
  }
}

}  // namespace plat
