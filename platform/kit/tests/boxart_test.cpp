// The back end's own message box: how its text is broken into lines, that it fits the
// screen it is given, and that its picture shows the text, the caption and OK where the
// layout puts them.
#include "platform/kit/boxart.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/kit/text_find.h"

namespace {

using Lines = std::vector<std::string>;

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

// Extraction with >> skips spaces and line ends alike, so a text and its wrapped lines give the
// same list as long as the words and their order are the same.
std::vector<std::string> WordsOf(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The box's picture, drawn into a buffer with a guard band of `kGuard` pixels all round it.
struct Picture {
  // Rows and columns kept free on each side of the box, so drawing up to three pixels outside it
  // lands in the buffer and can be seen.
  static constexpr int kGuard = 3;
  // Fills the buffer before drawing. A pixel still holding this value counts as not drawn, so the
  // check works only while the box uses no such colour itself.
  static constexpr std::uint32_t kUnwritten = 0xDEADBE;
  int width = 0;
  int height = 0;
  int pitch = 0;
  std::vector<std::uint32_t> pixels;  // (height + 2 guards) rows of `pitch`

  // Members are initialised in the order they are declared, so `pitch` has to stay declared before
  // `pixels`, which is sized from it. A box of 100 x 50 gets a pitch of 106 and 56 rows.
  Picture(const plat::BoxLayout& layout, bool buttonDown)
      : width(layout.width),
        height(layout.height),
        pitch(layout.width + 2 * kGuard),
        pixels(static_cast<std::size_t>(pitch) * (layout.height + 2 * kGuard), kUnwritten) {
    plat::DrawBox(layout, buttonDown, Origin(), pitch);
  }
  // The box's top-left pixel, past the guard rows above and the guard columns on the left: with a
  // pitch of 106 that is index 3 * 106 + 3 = 321.
  std::uint32_t* Origin() { return pixels.data() + kGuard * pitch + kGuard; }
  // Takes box coordinates from -kGuard up to kGuard - 1 past the box's last pixel; nothing checks
  // them. At (-3, -3) the index comes to 0.
  std::uint32_t At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y + kGuard) * pitch + x + kGuard];
  }
  // Searches the box without its guard band, so the spots compare directly with the layout's
  // coordinates. It is not const because Origin() hands out a writable pointer.
  std::vector<textfind::TextSpot> Find(const std::string& text) {
    return textfind::FindText(Origin(), width, height, pitch, text, 1);
  }
};

// One spot at exactly (x, y) is enough; further finds elsewhere do not matter.
bool FoundAt(const std::vector<textfind::TextSpot>& spots, int x, int y) {
  for (const auto& s : spots) {
    if (s.x == x && s.y == y) return true;
  }
  return false;
}

struct LinesCase {
  const char* name;
  const char* text;
  Lines lines;
};

TEST(LayOutBox, BreaksTheTextIntoLinesAtItsLineEnds) {
  // A line end closes a line rather than opening the next: "\n" gives one empty line, while ""
  // gives none at all.
  const LinesCase cases[] = {
      {"one word", "FFX_Init", {"FFX_Init"}},
      {"final line end starts no line", "Video mode not found\n", {"Video mode not found"}},
      {"two lines", "first\nsecond\n", {"first", "second"}},
      {"empty line between", "first\n\nthird", {"first", "", "third"}},
      {"only a line end", "\n", {""}},
      {"no text", "", {}},
      {"carriage returns", "first\r\nsecond\r\n", {"first", "second"}},
      {"tab as a space", "a\tb", {"a b"}},
      {"indent kept, trailing spaces not", "  indented   ", {"  indented"}},
  };
  for (const LinesCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plat::LayOutBox(c.text, "ERROR", kScreenWidth, kScreenHeight).lines, c.lines);
  }
}

// Over widths from a phone's to a desktop's: every line fits inside the box with the
// margin it has on the left, breaks fall between words, and no word is lost or moved.
TEST(LayOutBox, WrapsLongLinesBetweenWordsToFitTheScreen) {
  const std::string text =
      "The pictures fondo.pcx, pista1.pcx, pista2.pcx and pista3.pcx must be in the folder "
      "the demo is started in; each a three-plane PCX picture of the size the demo needs.\n"
      "Second paragraph, which must start a line of its own.";
  for (int screenWidth : {120, 200, 321, 500, 1024, 4000}) {
    SCOPED_TRACE(screenWidth);
    const plat::BoxLayout layout = plat::LayOutBox(text, "ERROR", screenWidth, kScreenHeight);
    EXPECT_LE(layout.width, screenWidth);
    std::string joined;
    for (const std::string& line : layout.lines) {
      // The left margin is taken off the right side too: with textLeft at 10 in a box 100 wide, a
      // line may be at most 80 wide.
      EXPECT_LE(layout.textLeft + plat::BoxTextWidth(line), layout.width - layout.textLeft)
          << '"' << line << '"';
      // Has to stop the test here, as front() and back() are undefined on an empty string.
      ASSERT_FALSE(line.empty());
      EXPECT_NE(line.front(), ' ');
      EXPECT_NE(line.back(), ' ');
      // The space stands in for the break, so the last word of one line does not run into the
      // first of the next.
      joined += line + " ";
    }
    EXPECT_EQ(WordsOf(joined), WordsOf(text));
    bool paragraphStartsALine = false;
    for (const std::string& line : layout.lines) {
      // Searching backwards from position 0 can match only at the line's start, so "Second"
      // further along a line does not count.
      paragraphStartsALine = paragraphStartsALine || line.rfind("Second", 0) == 0;
    }
    EXPECT_TRUE(paragraphStartsALine);
  }
  // On a wide screen the lines still wrap at a readable length.
  EXPECT_GT(plat::LayOutBox(text, "ERROR", 4000, kScreenHeight).lines.size(), 2u);
}

TEST(LayOutBox, CutsAWordTooWideForALineWhereTheLineIsFull) {
  // Without a space there is nowhere to break but inside the word.
  const std::string word(300, 'W');
  const plat::BoxLayout layout = plat::LayOutBox(word, "ERROR", 320, kScreenHeight);
  ASSERT_GT(layout.lines.size(), 1u);
  std::string joined;
  for (const std::string& line : layout.lines) {
    EXPECT_LE(layout.textLeft + plat::BoxTextWidth(line), layout.width - layout.textLeft);
    // Joined with nothing between, as a cut inside a word must add no character and drop none. All
    // letters being alike, the comparison below shows a wrong count but not a wrong order.
    joined += line;
  }
  EXPECT_EQ(joined, word);
}

TEST(LayOutBox, LeavesOutTheLinesTheScreenHasNoRoomForAndSaysSo) {
  std::string text;
  Lines all;
  for (int i = 0; i < 500; ++i) {
    all.push_back("line " + std::to_string(i));
    text += all.back() + "\n";
  }
  for (int screenHeight : {240, 768}) {
    SCOPED_TRACE(screenHeight);
    const plat::BoxLayout layout = plat::LayOutBox(text, "ERROR", kScreenWidth, screenHeight);
    EXPECT_LE(layout.height, screenHeight);
    ASSERT_GT(layout.lines.size(), 3u);
    // Makes sure lines were left out, and keeps the indexes into `all` below within range.
    ASSERT_LT(layout.lines.size(), all.size());
    // A box with room for one line more would not fit.
    EXPECT_GT(layout.height + layout.lineStep, screenHeight);
    const std::size_t last = layout.lines.size() - 1;
    for (std::size_t i = 0; i < last; ++i) EXPECT_EQ(layout.lines[i], all[i]);
    EXPECT_EQ(layout.lines[last], all[last] + "...");
    EXPECT_LE(layout.button.y + layout.button.height, layout.height);
  }
}

TEST(LayOutBox, ShortensACaptionTooWideForTheBox) {
  const std::string caption(200, 'C');
  const plat::BoxLayout layout = plat::LayOutBox("text", caption, 400, kScreenHeight);
  EXPECT_LE(layout.width, 400);
  // Four characters leave at least one of the caption before the dots, and keep size() - 3 below
  // from wrapping round.
  ASSERT_GE(layout.title.size(), 4u);
  EXPECT_EQ(layout.title.substr(layout.title.size() - 3), "...");
  EXPECT_LE(layout.titleLeft + plat::BoxTextWidth(layout.title), layout.width - layout.titleLeft);
  EXPECT_EQ(plat::LayOutBox("text", "ERROR", 400, kScreenHeight).title, "ERROR");
}

// Boxes of several shapes, down to a screen narrower than the button: every pixel of the
// box is drawn and none outside it.
TEST(DrawBox, DrawsEveryPixelOfTheBoxAndNoneBeyond) {
  const struct {
    const char* text;
    int screenWidth;
  } cases[] = {{"FFX_Init", kScreenWidth},
               {"", kScreenWidth},
               {"a\n\nb\n", 300},
               {"a long enough text to wrap on a narrow screen", 60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    for (bool down : {false, true}) {
      const Picture picture(plat::LayOutBox(c.text, "ERROR", c.screenWidth, kScreenHeight), down);
      for (int y = -Picture::kGuard; y < picture.height + Picture::kGuard; ++y) {
        for (int x = -Picture::kGuard; x < picture.width + Picture::kGuard; ++x) {
          const bool inside = x >= 0 && y >= 0 && x < picture.width && y < picture.height;
          // One comparison checks both ways: a pixel inside must have changed, and one in the
          // guard band must not have. The first wrong pixel ends the test.
          ASSERT_EQ(picture.At(x, y) == Picture::kUnwritten, !inside) << x << ", " << y;
        }
      }
    }
  }
}

TEST(DrawBox, ShowsTheTextTheCaptionAndOkWhereTheLayoutPutsThem) {
  const plat::BoxLayout layout = plat::LayOutBox(
      "Could not take control of the screen\nsecond line\n", "Error", kScreenWidth, kScreenHeight);
  // The first line must not have wrapped, or "second line" would not be one lineStep below the
  // top.
  ASSERT_EQ(layout.lines.size(), 2u);
  Picture picture(layout, false);
  EXPECT_TRUE(FoundAt(picture.Find("Could not take control of the screen"), layout.textLeft,
                      layout.textTop));
  EXPECT_TRUE(
      FoundAt(picture.Find("second line"), layout.textLeft, layout.textTop + layout.lineStep));
  EXPECT_TRUE(FoundAt(picture.Find("Error"), layout.titleLeft, layout.titleTop));
  const auto ok = picture.Find("OK");
  // Exactly one find, so ok[0] exists and is the button's label.
  ASSERT_EQ(ok.size(), 1u);
  EXPECT_TRUE(layout.button.Contains(ok[0].x, ok[0].y));
  // With the top-left corner checked above, this opposite corner puts the whole label within the
  // button.
  EXPECT_TRUE(layout.button.Contains(ok[0].x + plat::BoxTextWidth("OK"),
                                     ok[0].y + plat::font::kLineHeight));
}

TEST(DrawBox, PushedInButtonDiffersOnlyInsideTheButton) {
  const plat::BoxLayout layout = plat::LayOutBox("FFX_Init", "ERROR", kScreenWidth, kScreenHeight);
  // Both pictures come from one layout, so any difference is due to the button's state alone.
  const Picture up(layout, false);
  Picture down(layout, true);
  int changed = 0;
  for (int y = 0; y < layout.height; ++y) {
    for (int x = 0; x < layout.width; ++x) {
      if (up.At(x, y) == down.At(x, y)) continue;
      ++changed;
      ASSERT_TRUE(layout.button.Contains(x, y)) << x << ", " << y;
    }
  }
  // Without this the test would also pass if the pushed-in button looked the same as the other.
  EXPECT_GT(changed, 0);
  EXPECT_EQ(down.Find("OK").size(), 1u);
}

}  // namespace
