// Device contexts of surfaces and the three text calls: the background mode, the text
// colour, and TextOutA with the font compiled into the layer.
#include <cstdint>
#include <cstring>

#include "platform/layer/font.h"
#include "platform/layer/internal.h"

namespace {

// One device context for each surface of the flip chain.
constexpr int kMaxDcs = 2;
// Defaults of a fresh device context, as on Windows: black text on an opaque white cell.
constexpr int kDefaultBkMode = OPAQUE;
constexpr COLORREF kDefaultTextColor = RGB(0, 0, 0);
constexpr COLORREF kDefaultBkColor = RGB(255, 255, 255);
// Characters without a glyph of their own are drawn as this one.
constexpr char kMissingGlyph = '?';

HDC__ dcs[kMaxDcs];  // the device contexts; inUse tells which are handed out

bool Usable(HDC dc) {
  for (HDC__& entry : dcs) {
    if (&entry == dc) return entry.inUse;
  }
  return false;
}

// 0x00BBGGRR to the surfaces' 0x00RRGGBB.
std::uint32_t ToPixel(COLORREF color) {
  return static_cast<std::uint32_t>(GetRValue(color)) << 16 |
         static_cast<std::uint32_t>(GetGValue(color)) << 8 | GetBValue(color);
}

std::uint32_t* Row(const HDC__& dc, int y) {
  return reinterpret_cast<std::uint32_t*>(dc.pixels + static_cast<std::ptrdiff_t>(y) * dc.pitch);
}

void FillCell(const HDC__& dc, int left, int top, int width, int height, std::uint32_t pixel) {
  for (int y = top; y < top + height; ++y) {
    if (y < 0 || y >= dc.height) continue;
    std::uint32_t* row = Row(dc, y);
    for (int x = left; x < left + width; ++x) {
      if (x >= 0 && x < dc.width) row[x] = pixel;
    }
  }
}

void DrawGlyph(const HDC__& dc, const plat::font::Glyph& glyph, int penX, int baseline,
               std::uint32_t pixel) {
  const int rowBytes = (glyph.width + 7) / 8;
  const std::uint8_t* bits = plat::font::kBits + glyph.offset;
  for (int gy = 0; gy < glyph.height; ++gy) {
    const int y = baseline - glyph.top + gy;
    if (y < 0 || y >= dc.height) continue;
    std::uint32_t* row = Row(dc, y);
    const std::uint8_t* rowBits = bits + gy * rowBytes;
    for (int gx = 0; gx < glyph.width; ++gx) {
      const int x = penX + glyph.left + gx;
      if (x < 0 || x >= dc.width) continue;
      if ((rowBits[gx / 8] >> (7 - gx % 8)) & 1) row[x] = pixel;
    }
  }
}

const plat::font::Glyph& GlyphOf(char c) {
  int code = static_cast<unsigned char>(c);
  if (code < plat::font::kFirstChar || code > plat::font::kLastChar) code = kMissingGlyph;
  return plat::font::kGlyphs[code - plat::font::kFirstChar];
}

}  // namespace

int WINAPI SetBkMode(HDC dc, int mode) {
  if (!Usable(dc) || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  const int previous = dc->bkMode;
  dc->bkMode = mode;
  return previous;
}

COLORREF WINAPI SetTextColor(HDC dc, COLORREF color) {
  if (!Usable(dc)) return CLR_INVALID;
  const COLORREF previous = dc->textColor;
  dc->textColor = color;
  return previous;
}

// Draws the text with its line's top-left corner at (x, y), clipped to the surface.
// In TRANSPARENT mode only glyph pixels change; in OPAQUE mode each character's cell is
// filled with the background colour first.
BOOL WINAPI TextOutA(HDC dc, int x, int y, LPCSTR text, int length) {
  if (!Usable(dc) || length < 0 || (text == nullptr && length > 0)) return FALSE;
  ++plat::detail::MutableCounts().textOuts;
  const std::uint32_t ink = ToPixel(dc->textColor);
  const std::uint32_t paper = ToPixel(dc->bkColor);
  const int baseline = y + plat::font::kAscent;
  int penX = x;
  for (int i = 0; i < length; ++i) {
    const plat::font::Glyph& glyph = GlyphOf(text[i]);
    if (dc->bkMode == OPAQUE) FillCell(*dc, penX, y, glyph.advance, plat::font::kLineHeight, paper);
    DrawGlyph(*dc, glyph, penX, baseline, ink);
    penX += glyph.advance;
  }
  return TRUE;
}

namespace plat::detail {

HDC OpenDc(std::uint8_t* pixels, int width, int height, int pitch) {
  for (HDC__& entry : dcs) {
    if (entry.inUse) continue;
    entry = HDC__{true,           pixels, width, height, pitch, kDefaultBkMode, kDefaultTextColor,
                  kDefaultBkColor};
    return &entry;
  }
  return nullptr;
}

void CloseDc(HDC dc) {
  if (Usable(dc)) dc->inUse = false;
}

bool DcInUse(HDC dc) { return Usable(dc); }

void ResetGdi() { std::memset(dcs, 0, sizeof dcs); }

}  // namespace plat::detail
