// makeart: draws the demo's four pictures from code and writes them as three-plane
// run-length PCX files: "fondo.pcx" (the background) and "pista1.pcx" to "pista3.pcx"
// (the track pictures).
//
//   makeart OUTDIR
//
// The background is a dusk landscape with a framed window left black (see-through), where
// the demo's haze builds up. The three track pictures are one pattern, periodic over
// kTrackPeriod columns, shifted by a third of the period from one to the next: as the bands
// step through them every 20 frames the pattern travels left at an even pace.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "effects/ffx.h"
#include "image/pcx.h"

namespace {

using Pixel = std::uint32_t;

// The window the haze lives in: rows and columns (inclusive) held at value 0, everything the
// smoothing pass reads.
constexpr int kWindowTop = FFX_SMOOTH_TOP - 1;
constexpr int kWindowBottom = FFX_SMOOTH_TOP + FFX_SMOOTH_HEIGHT;
constexpr int kWindowLeft = FFX_SMOOTH_LEFT - 1;
constexpr int kWindowRight = FFX_SMOOTH_LEFT + FFX_SMOOTH_WIDTH;
constexpr int kBezel = 4;  // width of the frame drawn around the window
// Row of the horizon in the background.
constexpr int kHorizon = 96;
// Rows of the background that the bands hide, apart from their side columns.
constexpr int kBandsTop = FFX_BAND_TOP;
constexpr int kBandsBottom = FFX_BAND_TOP + FFX_BAND_COUNT * FFX_TILE_HEIGHT - 1;
constexpr int kBandsLeft = FFX_BAND_LEFT;
constexpr int kBandsRight = FFX_BAND_LEFT + FFX_TILE_WIDTH - 1;
// Columns after which the track pattern repeats, and its shift from one picture to the next.
constexpr int kTrackPeriod = 24;
constexpr int kTrackStep = kTrackPeriod / FFX_TILE_COUNT;

constexpr Pixel Rgb(int r, int g, int b) {
  return static_cast<Pixel>(r) << 16 | static_cast<Pixel>(g) << 8 | static_cast<Pixel>(b);
}

int Clamp255(double v) { return v < 0 ? 0 : v > 255 ? 255 : static_cast<int>(v); }

Pixel Mix(Pixel a, Pixel b, double t) {
  const auto channel = [&](int shift) {
    const double ca = (a >> shift) & 0xFF;
    const double cb = (b >> shift) & 0xFF;
    return Clamp255(ca + (cb - ca) * t + 0.5);
  };
  return Rgb(channel(16), channel(8), channel(0));
}

// A small integer hash, so that the pictures are the same on every run.
std::uint32_t Hash(std::uint32_t x, std::uint32_t y) {
  std::uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ 0x5BD1E995u;
  h ^= h >> 13;
  h *= 0x85EBCA6Bu;
  h ^= h >> 16;
  return h;
}

struct Picture {
  int width;
  int height;
  std::vector<Pixel> pixels;
  Picture(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, 0) {}
  Pixel& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

bool InWindow(int x, int y) {
  return y >= kWindowTop && y <= kWindowBottom && x >= kWindowLeft && x <= kWindowRight;
}

// Sky: a gradient from deep blue to a warm horizon, with a scatter of stars up high.
void DrawSky(Picture& pic) {
  const Pixel top = Rgb(12, 8, 48);
  const Pixel middle = Rgb(96, 24, 104);
  const Pixel low = Rgb(240, 120, 64);
  for (int y = 0; y < kHorizon; ++y) {
    const double t = static_cast<double>(y) / kHorizon;
    const Pixel base = t < 0.6 ? Mix(top, middle, t / 0.6) : Mix(middle, low, (t - 0.6) / 0.4);
    for (int x = 0; x < pic.width; ++x) {
      Pixel p = base;
      const std::uint32_t h = Hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
      if (y < kHorizon / 2 && h % 97 == 0)
        p = Mix(base, Rgb(255, 255, 240), 0.4 + (h >> 24) / 512.0);
      pic.At(x, y) = p;
    }
  }
}

// A low sun cut by horizontal slits that widen towards the horizon.
void DrawSun(Picture& pic) {
  const double cx = 88;
  const double cy = 54;
  const double radius = 30;
  for (int y = 0; y < kHorizon; ++y) {
    for (int x = 0; x < pic.width; ++x) {
      const double dx = x - cx;
      const double dy = y - cy;
      const double d = std::sqrt(dx * dx + dy * dy);
      if (d > radius + 1) continue;
      const int below = y - static_cast<int>(cy);
      if (below > 0 && below % 7 < 1 + below / 8) continue;
      const double t = (y - (cy - radius)) / (2 * radius);
      Pixel p = Mix(Rgb(255, 236, 96), Rgb(255, 72, 112), t);
      if (d > radius) p = Mix(pic.At(x, y), p, radius + 1 - d);
      pic.At(x, y) = p;
    }
  }
}

// Two ranges of hills drawn back to front, their outlines from a few sines.
void DrawHills(Picture& pic) {
  struct Range {
    double base, a1, f1, a2, f2;
    Pixel fill, ridge;
  };
  const Range ranges[] = {
      {74, 9, 0.045, 4, 0.13, Rgb(72, 24, 88), Rgb(150, 70, 150)},
      {86, 6, 0.071, 3, 0.21, Rgb(40, 14, 56), Rgb(110, 40, 120)},
  };
  for (const Range& r : ranges) {
    for (int x = 0; x < pic.width; ++x) {
      const int crest =
          static_cast<int>(r.base + r.a1 * std::sin(x * r.f1) + r.a2 * std::sin(x * r.f2 + 1.3));
      for (int y = crest; y < kHorizon; ++y) pic.At(x, y) = y == crest ? r.ridge : r.fill;
    }
  }
}

// The ground between horizon and bands: a floor of glowing lines running to a vanishing point.
void DrawGround(Picture& pic) {
  const Pixel floor = Rgb(24, 8, 40);
  const Pixel line = Rgb(255, 60, 200);
  const double vanishX = pic.width / 2.0;
  for (int y = kHorizon; y < kBandsTop; ++y) {
    const double depth = y - kHorizon + 1.0;
    const double glow = depth / (kBandsTop - kHorizon);
    // Cross lines at distances that shrink towards the horizon.
    const double z = 120.0 / depth;
    const bool cross = std::fmod(z, 4.0) < 0.35 + 0.2 * glow;
    for (int x = 0; x < pic.width; ++x) {
      // Lines along the floor fan out from the vanishing point, kLineSpread apart at depth 1.
      const double kLineSpread = 3.0;
      // Line k moves k * kLineSpread columns a row, so it is drawn that wide to stay unbroken.
      const double k = std::round((x - vanishX) / (depth * kLineSpread));
      const double off = std::fabs(x - (vanishX + k * kLineSpread * depth));
      const bool along = off < std::max(0.7, std::fabs(k) * kLineSpread * 0.5 + 0.2);
      pic.At(x, y) = cross || along ? Mix(floor, line, 0.35 + 0.65 * glow) : floor;
    }
  }
}

// Behind the bands only the side columns show: posts in alternating colours.
void DrawBandSides(Picture& pic) {
  for (int y = kBandsTop; y <= kBandsBottom; ++y) {
    for (int x = 0; x < pic.width; ++x) {
      if (x >= kBandsLeft && x <= kBandsRight) {
        pic.At(x, y) = Rgb(32, 32, 40);  // hidden by the bands
        continue;
      }
      const bool stripe = ((y - kBandsTop) / 6) % 2 == 0;
      const bool edge = x == kBandsLeft - 1 || x == kBandsRight + 1;
      pic.At(x, y) = edge ? Rgb(200, 200, 210) : stripe ? Rgb(240, 200, 40) : Rgb(36, 36, 44);
    }
  }
}

// Below the bands: a chequered strip, like a finish line.
void DrawFooter(Picture& pic) {
  for (int y = kBandsBottom + 1; y < pic.height; ++y) {
    for (int x = 0; x < pic.width; ++x) {
      const bool light = ((x / 4) + (y - kBandsBottom - 1) / 4) % 2 == 0;
      pic.At(x, y) = light ? Rgb(232, 232, 236) : Rgb(28, 28, 36);
    }
  }
}

// The see-through window and its bevelled frame: light at the top left, dark at the bottom right.
void DrawWindow(Picture& pic) {
  for (int y = kWindowTop - kBezel; y <= kWindowBottom + kBezel; ++y) {
    for (int x = kWindowLeft - kBezel; x <= kWindowRight + kBezel; ++x) {
      if (InWindow(x, y)) {
        pic.At(x, y) = 0;
        continue;
      }
      const int fromOutside =
          std::min(std::min(x - (kWindowLeft - kBezel), (kWindowRight + kBezel) - x),
                   std::min(y - (kWindowTop - kBezel), (kWindowBottom + kBezel) - y));
      const bool litSide = y < kWindowTop || (x < kWindowLeft && y <= kWindowBottom);
      const int shade = (litSide ? 200 : 96) - fromOutside * 16;
      pic.At(x, y) = Rgb(shade, shade, shade + 20);
    }
  }
}

// Everything outside the window must stay opaque: lift any black pixel there to near-black.
void KeepOpaque(Picture& pic) {
  for (int y = 0; y < pic.height; ++y) {
    for (int x = 0; x < pic.width; ++x) {
      if (pic.At(x, y) == 0 && !InWindow(x, y)) pic.At(x, y) = Rgb(1, 1, 1);
    }
  }
}

Picture MakeBackground() {
  Picture pic(FFX_BACKGROUND_WIDTH, FFX_BACKGROUND_HEIGHT);
  DrawSky(pic);
  DrawSun(pic);
  DrawHills(pic);
  DrawGround(pic);
  DrawBandSides(pic);
  DrawFooter(pic);
  DrawWindow(pic);
  KeepOpaque(pic);
  return pic;
}

// One column of the track pattern at phase u (0 to kTrackPeriod - 1) and row r: kerbs at the
// edges, asphalt with a grain, and a row of arrows pointing the way the pattern travels.
Pixel TrackPixel(int u, int r) {
  const Pixel red = Rgb(208, 32, 32);
  const Pixel white = Rgb(240, 240, 240);
  const Pixel shadow = Rgb(28, 28, 36);
  const Pixel arrow = Rgb(248, 200, 32);
  const Pixel arrowEdge = Rgb(168, 120, 16);
  const int half = kTrackPeriod / 2;
  if (r <= 1) return u < half ? red : white;
  if (r >= FFX_TILE_HEIGHT - 2) return u < half ? white : red;
  if (r == 2 || r == FFX_TILE_HEIGHT - 3) return shadow;
  // Rows 3 to 8: the arrow's tip is on the middle rows, its arms reach right on the outer ones.
  const int arm = std::abs(2 * r - (FFX_TILE_HEIGHT - 1)) / 2;
  const int a = (u - 2 * arm + kTrackPeriod) % kTrackPeriod;
  if (a < 3) return arrow;
  if (a == 3) return arrowEdge;
  const int grain =
      static_cast<int>(Hash(static_cast<std::uint32_t>(u), static_cast<std::uint32_t>(r)) % 12);
  return Rgb(52 + grain, 52 + grain, 60 + grain);
}

Picture MakeTrack(int index) {
  Picture pic(FFX_TILE_WIDTH, FFX_TILE_HEIGHT);
  for (int r = 0; r < pic.height; ++r) {
    for (int x = 0; x < pic.width; ++x) {
      pic.At(x, r) = TrackPixel((x + index * kTrackStep) % kTrackPeriod, r);
    }
  }
  return pic;
}

bool Save(const std::string& dir, const char* name, const Picture& pic) {
  const std::string path = dir + "/" + name;
  if (PCX_SaveRgb(path.c_str(), pic.pixels.data(), pic.width, pic.height)) return true;
  std::fprintf(stderr, "makeart: cannot write %s\n", path.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: makeart OUTDIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  bool ok = Save(dir, FFX_BACKGROUND_FILE, MakeBackground());
  for (int k = 0; k < FFX_TILE_COUNT; ++k) ok = Save(dir, FFX_TILE_FILES[k], MakeTrack(k)) && ok;
  return ok ? 0 : 1;
}
