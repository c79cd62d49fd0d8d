// Device contexts of surfaces and the three text calls: the background mode, the text
// colour, and TextOutA, which draws with the kit's text routine.
#include <cstdint>
#include <cstring>

#include "platform/kit/text.h"
#include "platform/layer/internal.h"

// A device context: where TextOutA draws and with which settings. The layer hands out
// one for each surface whose GetDC succeeded, until ReleaseDC.
struct HDC__ {
  bool inUse;            // handed out and not yet released
  std::uint8_t* pixels;  // top row of the surface, 32-bit 0x00RRGGBB pixels
  int width;             // surface width in pixels
  int height;            // surface height in pixels
  int pitch;             // bytes from one row to the next
  int bkMode;            // TRANSPARENT or OPAQUE
  COLORREF textColor;    // colour of glyph pixels, 0x00BBGGRR
  COLORREF bkColor;      // colour of the cell behind the glyphs in OPAQUE mode
};

namespace {

// One device context for each surface of the flip chain.
constexpr int kMaxDcs = 2;
// Defaults of a fresh device context, as on Windows: black text on an opaque white cell.
constexpr int kDefaultBkMode = OPAQUE;
constexpr COLORREF kDefaultTextColor = RGB(0, 0, 0);
constexpr COLORREF kDefaultBkColor = RGB(255, 255, 255);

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
  const plat::TextCanvas canvas{dc->pixels, dc->width, dc->height, dc->pitch};
  const std::uint32_t paper = ToPixel(dc->bkColor);
  plat::DrawText(canvas, x, y, text, length, ToPixel(dc->textColor),
                 dc->bkMode == OPAQUE ? &paper : nullptr);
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

void ResetGdi() { std::memset(dcs, 0, sizeof dcs); }

}  // namespace plat::detail
