#include "platform/kit/boxart.h"

#include <algorithm>
#include <climits>
#include <cstddef>

#include "platform/kit/text.h"

namespace plat {
namespace {

// Sizes in pixels.
constexpr int kBorder = 1;         // the line around the whole box
constexpr int kMargin = 14;        // from the box's sides to its text, and below the title
constexpr int kTitlePad = 4;       // above and below the caption in its strip
constexpr int kLineGap = 2;        // between two lines of text
constexpr int kTextToButton = 14;  // from the last line of text to the button
constexpr int kButtonWidth = 80;   // the OK button
constexpr int kButtonHeight = 25;
constexpr int kBottomMargin = 12;        // below the button
constexpr int kMinWidth = 200;           // narrower boxes look like a stray button
constexpr int kMaxTextWidth = 480;       // longer lines are wrapped, even on a wide screen
constexpr int kUnlimited = INT_MAX / 4;  // a limit that is not given

// Colours, 0x00RRGGBB.
constexpr std::uint32_t kFace = 0xF0F0F0;
constexpr std::uint32_t kInk = 0x000000;
constexpr std::uint32_t kFrame = 0x505050;
constexpr std::uint32_t kTitleFace = 0x2B4F81;
constexpr std::uint32_t kTitleInk = 0xFFFFFF;
constexpr std::uint32_t kButtonFace = 0xE1E1E1;
constexpr std::uint32_t kButtonDownFace = 0xC4DDF2;
constexpr std::uint32_t kButtonEdge = 0x0078D7;  // two lines: the default button

constexpr char kEllipsis[] = "...";
constexpr char kButtonText[] = "OK";

// The longest start of `text` no wider than `limit`, at least one character.
std::size_t FittingPrefix(const std::string& text, int limit) {
  int width = 0;
  std::size_t n = 0;
  while (n < text.size()) {
    width += GlyphOf(text[n]).advance;
    if (width > limit && n > 0) break;
    ++n;
  }
  return n;
}

// Breaks one line of the text (no "\n" in it) into lines no wider than `limit`, appending
// them to `out`; stops once `out` holds more than `maxLines`.
void Wrap(const std::string& paragraph, int limit, std::size_t maxLines,
          std::vector<std::string>& out) {
  std::string line;
  bool first = true;  // the paragraph's first line keeps its leading spaces
  std::size_t at = 0;
  while (at < paragraph.size() && out.size() <= maxLines) {
    const std::size_t wordStart = paragraph.find_first_not_of(' ', at);
    if (wordStart == std::string::npos) break;  // trailing spaces are not shown
    std::size_t wordEnd = paragraph.find(' ', wordStart);
    if (wordEnd == std::string::npos) wordEnd = paragraph.size();
    const std::string spaces = paragraph.substr(at, wordStart - at);
    std::string word = paragraph.substr(wordStart, wordEnd - wordStart);
    at = wordEnd;

    const std::string joined = line.empty() ? (first ? spaces : "") + word : line + spaces + word;
    if (BoxTextWidth(joined) <= limit) {
      line = joined;
      first = false;
      continue;
    }
    if (!line.empty()) out.push_back(line);
    first = false;
    // A word wider than a line is cut wherever the line is full.
    while (BoxTextWidth(word) > limit && out.size() <= maxLines) {
      const std::size_t n = FittingPrefix(word, limit);
      out.push_back(word.substr(0, n));
      word.erase(0, n);
    }
    line = word;
  }
  out.push_back(line);
}

// `text` if it fits in `limit`, else as much of it as fits followed by "...".
std::string Shortened(std::string text, int limit) {
  if (BoxTextWidth(text) <= limit) return text;
  while (!text.empty() && (text.back() == ' ' || BoxTextWidth(text + kEllipsis) > limit)) {
    text.pop_back();
  }
  return text + kEllipsis;
}

// Tabs show as spaces; carriage returns (of "\r\n" line ends) not at all.
std::string Cleaned(const std::string& text) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text) {
    if (c == '\t') {
      clean += ' ';
    } else if (c != '\r') {
      clean += c;
    }
  }
  return clean;
}

// The pixels being drawn into, with every write kept inside them.
struct Canvas {
  std::uint32_t* pixels;
  int width;
  int height;
  int pitch;

  void Fill(const Rect& r, std::uint32_t colour) const {
    const int left = std::max(r.x, 0);
    const int right = std::min(r.x + r.width, width);
    for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, height); ++y) {
      std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
      for (int x = left; x < right; ++x) row[x] = colour;
    }
  }

  void Outline(const Rect& r, std::uint32_t colour) const {
    Fill({r.x, r.y, r.width, 1}, colour);
    Fill({r.x, r.y + r.height - 1, r.width, 1}, colour);
    Fill({r.x, r.y, 1, r.height}, colour);
    Fill({r.x + r.width - 1, r.y, 1, r.height}, colour);
  }

  // Draws one line of text with its top-left corner at (left, top), as TextOutA places it.
  void Text(const std::string& text, int left, int top, std::uint32_t colour) const {
    const TextCanvas canvas{
        reinterpret_cast<std::uint8_t*>(pixels), width, height,
        static_cast<std::ptrdiff_t>(pitch * static_cast<int>(sizeof(std::uint32_t)))};
    DrawText(canvas, left, top, text.data(), static_cast<int>(text.size()), colour);
  }
};

}  // namespace

int BoxTextWidth(const std::string& text) {
  return TextWidth(text.data(), static_cast<int>(text.size()));
}

BoxLayout LayOutBox(const std::string& text, const std::string& caption, int maxWidth,
                    int maxHeight) {
  if (maxWidth <= 0) maxWidth = kUnlimited;
  if (maxHeight <= 0) maxHeight = kUnlimited;
  BoxLayout layout;
  const int inset = kBorder + kMargin;  // from the box's edge to its text
  const int titleHeight = TextLineHeight() + 2 * kTitlePad;
  const int fixedHeight =
      2 * kBorder + titleHeight + kMargin + kTextToButton + kButtonHeight + kBottomMargin;
  layout.lineStep = TextLineHeight() + kLineGap;

  // The text: wrapped to the line width, then cut to the lines the height leaves room for.
  const int lineLimit = std::max(1, std::min(kMaxTextWidth, maxWidth - 2 * inset));
  const std::size_t maxLines =
      static_cast<std::size_t>(std::max(1, (maxHeight - fixedHeight + kLineGap) / layout.lineStep));
  const std::string clean = Cleaned(text);
  std::size_t start = 0;
  while (start < clean.size() && layout.lines.size() <= maxLines) {
    std::size_t end = clean.find('\n', start);
    if (end == std::string::npos) end = clean.size();
    Wrap(clean.substr(start, end - start), lineLimit, maxLines, layout.lines);
    start = end + 1;
  }
  if (layout.lines.size() > maxLines) {
    layout.lines.resize(maxLines);
    layout.lines.back() = Shortened(layout.lines.back() + kEllipsis, lineLimit);
  }

  int contentWidth = std::max(BoxTextWidth(Cleaned(caption)), kButtonWidth);
  for (const std::string& line : layout.lines) {
    contentWidth = std::max(contentWidth, BoxTextWidth(line));
  }
  layout.width = std::min(std::max(contentWidth + 2 * inset, kMinWidth), maxWidth);
  const int textHeight =
      layout.lines.empty() ? 0 : static_cast<int>(layout.lines.size()) * layout.lineStep - kLineGap;
  layout.height = fixedHeight + textHeight;

  layout.titleStrip = {kBorder, kBorder, layout.width - 2 * kBorder, titleHeight};
  layout.title = Shortened(Cleaned(caption), std::max(1, layout.width - 2 * inset));
  layout.titleLeft = inset;
  layout.titleTop = kBorder + kTitlePad;
  layout.textLeft = inset;
  layout.textTop = kBorder + titleHeight + kMargin;
  layout.button = {(layout.width - kButtonWidth) / 2, layout.textTop + textHeight + kTextToButton,
                   kButtonWidth, kButtonHeight};
  return layout;
}

void DrawBox(const BoxLayout& layout, bool buttonDown, std::uint32_t* pixels, int pitch) {
  const Canvas canvas{pixels, layout.width, layout.height, pitch};
  canvas.Fill({0, 0, layout.width, layout.height}, kFace);
  canvas.Outline({0, 0, layout.width, layout.height}, kFrame);
  canvas.Fill(layout.titleStrip, kTitleFace);
  canvas.Text(layout.title, layout.titleLeft, layout.titleTop, kTitleInk);
  for (std::size_t i = 0; i < layout.lines.size(); ++i) {
    canvas.Text(layout.lines[i], layout.textLeft,
                layout.textTop + static_cast<int>(i) * layout.lineStep, kInk);
  }

  const Rect& b = layout.button;
  canvas.Fill(b, buttonDown ? kButtonDownFace : kButtonFace);
  canvas.Outline(b, kButtonEdge);
  canvas.Outline({b.x + 1, b.y + 1, b.width - 2, b.height - 2}, kButtonEdge);
  const int push = buttonDown ? 1 : 0;  // the label moves with the pushed-in face
  canvas.Text(kButtonText, b.x + (b.width - BoxTextWidth(kButtonText)) / 2 + push,
              b.y + (b.height - TextLineHeight()) / 2 + push, kInk);
}

}  // namespace plat
