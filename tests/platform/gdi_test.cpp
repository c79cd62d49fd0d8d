// Text on a surface's device context: where it lands, which pixels it touches, its
// colour and size, clipping, and the device context's own rules.
#include <gtest/gtest.h>

#include <string>

#include "tests/platform/fixture.h"

using fixture::PixelRow;
using fixture::WithLock;

namespace {

constexpr std::uint32_t kBackground = 0x00204060u;
constexpr std::uint32_t kWhite = 0x00FFFFFFu;

// Bounding box of the pixels that differ from the background.
struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int changed = 0;
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

class GdiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const HWND window = fixture::MakeWindow();
    ASSERT_NE(window, nullptr);
    fixture::MakeChain(window, chain);
    fixture::Fill(chain.back, kBackground);
  }

  // Draws `text` at (x, y) with the given mode and colour on the back buffer.
  void Draw(const std::string& text, int x, int y, int mode, COLORREF color) {
    HDC dc = nullptr;
    ASSERT_EQ(chain.back->GetDC(&dc), DD_OK);
    EXPECT_EQ(SetBkMode(dc, mode), OPAQUE) << "a fresh device context is opaque";
    EXPECT_EQ(SetTextColor(dc, color), RGB(0, 0, 0)) << "a fresh device context writes black";
    EXPECT_TRUE(TextOutA(dc, x, y, text.c_str(), static_cast<int>(text.size())));
    ASSERT_EQ(chain.back->ReleaseDC(dc), DD_OK);
  }

  // Every pixel that is not the background; `others` counts those that are not `ink`.
  Box Changed(std::uint32_t ink, int* others) {
    Box box;
    *others = 0;
    WithLock(chain.back, [&](const DDSURFACEDESC2& d) {
      for (int y = 0; y < static_cast<int>(d.dwHeight); ++y) {
        const std::uint32_t* row = PixelRow(d, y);
        for (int x = 0; x < static_cast<int>(d.dwWidth); ++x) {
          if (row[x] == kBackground) continue;
          ++box.changed;
          if (row[x] != ink) ++*others;
          box.left = std::min(box.left, x);
          box.right = std::max(box.right, x);
          box.top = std::min(box.top, y);
          box.bottom = std::max(box.bottom, y);
        }
      }
    });
    return box;
  }

  fixture::Chain chain;
};

TEST_F(GdiTest, TheReadoutIsWhiteAtTheTopLeftOverATransparentBackground) {
  Draw("60.0 fps", 0, 0, TRANSPARENT, RGB(255, 255, 255));
  int others = 0;
  const Box box = Changed(kWhite, &others);
  EXPECT_EQ(others, 0) << "only glyph pixels change, and they are pure white";
  ASSERT_GT(box.changed, 40);
  EXPECT_LE(box.left, 1);
  EXPECT_LE(box.top, 4) << "the line starts at the top row";
  EXPECT_GE(box.height(), 9) << "a font of about 12 to 13 pixels";
  EXPECT_LE(box.bottom, 14);
  EXPECT_GE(box.width(), 30);
  EXPECT_LE(box.width(), 70);
  EXPECT_EQ(headless::Counts().textOuts, 1);
}

TEST_F(GdiTest, TheFontIsProportional) {
  Draw("iiiiiiii", 0, 0, TRANSPARENT, RGB(255, 255, 255));
  int others = 0;
  const int narrow = Changed(kWhite, &others).width();
  fixture::Fill(chain.back, kBackground);
  Draw("WWWWWWWW", 0, 0, TRANSPARENT, RGB(255, 255, 255));
  const int wide = Changed(kWhite, &others).width();
  EXPECT_GT(wide, 2 * narrow);
}

TEST_F(GdiTest, TheTextColourIsConvertedToThePixelFormat) {
  Draw("X", 10, 10, TRANSPARENT, RGB(0x12, 0x34, 0x56));
  int others = 0;
  const Box box = Changed(0x00123456u, &others);
  EXPECT_GT(box.changed, 5);
  EXPECT_EQ(others, 0);
  EXPECT_GE(box.left, 10);
  EXPECT_GE(box.top, 10);
}

TEST_F(GdiTest, OpaqueModeFillsTheCellsWithTheBackgroundColour) {
  Draw("fps", 0, 0, OPAQUE, RGB(255, 255, 255));
  int others = 0;
  const Box box = Changed(kWhite, &others);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.top, 0) << "the whole cell, from the line's top";
  EXPECT_GE(box.height(), 12);
  EXPECT_EQ(box.changed, box.width() * box.height()) << "white text on a white cell";
}

// Text that runs past an edge is drawn up to it and no further: the canaries in the gap
// after each row (the headless surfaces have one) stay as they were, where a glyph cut at
// the right edge, or at the left edge (whose overflow lands at the end of the row above),
// would land otherwise. Past the top and bottom there is no memory of the surface left:
// the sanitizer builds catch a write there.
TEST_F(GdiTest, TextPastAnEdgeIsCutAtIt) {
  constexpr std::uint32_t kCanary = 0x00C0FFEEu;
  struct Place {
    const char* what;
    int x, y;
    Box inked;  // where the visible part of the text must be drawn, at least one pixel of
  };
  const Place places[] = {
      {"right edge", 312, 100, {312, 100, 319, 114}},
      {"left edge", -9, 100, {0, 100, 3, 114}},
      {"bottom right corner", 312, 232, {312, 232, 319, 239}},
      {"top left corner", -9, -6, {0, 0, 3, 8}},
      {"far to the right", 100000, 100, {}},
      {"far to the left", -100000, 100, {}},
      {"far below", 100, 100000, {}},
  };
  for (const Place& place : places) {
    SCOPED_TRACE(place.what);
    fixture::Fill(chain.back, kBackground);
    int rowPixels = 0;
    WithLock(chain.back, [&](const DDSURFACEDESC2& d) {
      rowPixels = d.lPitch / 4;
      ASSERT_GT(rowPixels, static_cast<int>(d.dwWidth)) << "no gap after the rows to watch";
      for (int y = 0; y < static_cast<int>(d.dwHeight); ++y) {
        std::uint32_t* row = PixelRow(d, y);
        for (int x = static_cast<int>(d.dwWidth); x < rowPixels; ++x) row[x] = kCanary;
      }
    });
    Draw("Wg@W", place.x, place.y, OPAQUE, RGB(255, 255, 255));

    int spoilt = 0;
    int inked = 0;
    WithLock(chain.back, [&](const DDSURFACEDESC2& d) {
      for (int y = 0; y < static_cast<int>(d.dwHeight); ++y) {
        const std::uint32_t* row = PixelRow(d, y);
        for (int x = static_cast<int>(d.dwWidth); x < rowPixels; ++x) {
          spoilt += row[x] != kCanary ? 1 : 0;
        }
        for (int x = 0; x < static_cast<int>(d.dwWidth); ++x) {
          const Box& box = place.inked;
          const bool in = x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
          inked += in && row[x] == kWhite ? 1 : 0;
        }
      }
    });
    EXPECT_EQ(spoilt, 0) << "canaries overwritten in the gap after the rows";
    EXPECT_EQ(inked > 0, place.inked.right >= 0) << "the visible part of the text is not drawn";
  }
}

TEST_F(GdiTest, CharactersWithoutAGlyphAreDrawnAsAQuestionMark) {
  int others = 0;
  Draw("?", 0, 0, TRANSPARENT, RGB(255, 255, 255));
  const Box mark = Changed(kWhite, &others);
  for (const char* text : {"\x01", "\xff", "\x7f"}) {
    fixture::Fill(chain.back, kBackground);
    Draw(text, 0, 0, TRANSPARENT, RGB(255, 255, 255));
    const Box box = Changed(kWhite, &others);
    EXPECT_EQ(box.changed, mark.changed);
    EXPECT_EQ(box.left, mark.left);
    EXPECT_EQ(box.width(), mark.width());
  }
}

TEST_F(GdiTest, TheDeviceContextIsOnlyUsableBetweenGetDCAndReleaseDC) {
  HDC dc = nullptr;
  ASSERT_EQ(chain.back->GetDC(&dc), DD_OK);
  HDC second = nullptr;
  EXPECT_EQ(chain.back->GetDC(&second), DDERR_DCALREADYCREATED);
  EXPECT_EQ(chain.back->ReleaseDC(reinterpret_cast<HDC>(&second)), DDERR_INVALIDPARAMS);
  EXPECT_EQ(chain.back->ReleaseDC(dc), DD_OK);
  EXPECT_EQ(chain.back->ReleaseDC(dc), DDERR_NODC);
  EXPECT_FALSE(TextOutA(dc, 0, 0, "x", 1));
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), 0);
  EXPECT_EQ(SetTextColor(dc, 0), CLR_INVALID);

  const plat::CallCounts& counts = headless::Counts();
  EXPECT_EQ(counts.getDCs, 2);
  EXPECT_EQ(counts.getDCsGranted, 1);
  EXPECT_EQ(counts.releaseDCs, 3);
}

TEST_F(GdiTest, TextDrawnOnTheBackBufferIsShownByTheFlip) {
  Draw("0.0 fps", 0, 0, TRANSPARENT, RGB(255, 255, 255));
  ASSERT_EQ(chain.primary->Flip(nullptr, 0), DD_OK);
  const headless::Frame& frame = headless::LastFrame();
  int white = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 60; ++x) white += frame.At(x, y) == kWhite ? 1 : 0;
  }
  EXPECT_GT(white, 20);
}

}  // namespace
