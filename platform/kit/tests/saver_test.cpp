// The screen-saver frameworks' arguments: what each line claims, what it leaves to the demo's
// options, and the line that names what cannot be used.
#include "platform/kit/saver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using plat::SaverKind;
using Words = std::vector<std::string>;

// A window's number is accepted from 1 to 0xFFFFFFFF, and the whole text must be the number: a
// sign, a space on either side or a stray letter at the end refuses all of it, so "12ab" does not
// pass as 12. Zero is refused in both notations, which leaves 0 free to mean "no window" in the
// tables further down.
TEST(ParseWindowId, ReadsDecimalAndHexAlone) {
  struct Case {
    const char* text;
    bool ok;
    // Compared only in rows where ok is true; refused rows carry 0 as filler.
    std::uint64_t id;
  };
  // "0x2a" is 2 * 16 + 10 = 42. The range is tried at its edge, 4294967295 against 4294967296, and
  // with a row of nines too long even for 64 bits, which must be refused and not wrap round to a
  // small number.
  const Case cases[] = {
      {"42", true, 42},
      {"0x2a", true, 42},
      {"0X2A", true, 42},
      {"4294967295", true, 0xFFFFFFFFu},
      {"0xffffffff", true, 0xFFFFFFFFu},
      {"4294967296", false, 0},
      {"0x100000000", false, 0},
      {"99999999999999999999999", false, 0},
      {"0", false, 0},
      {"0x0", false, 0},
      {"", false, 0},
      {"0x", false, 0},
      {"-5", false, 0},
      {"+5", false, 0},
      {" 5", false, 0},
      {"5 ", false, 0},
      {"12ab", false, 0},
      {"0x12g", false, 0},
      {"abc", false, 0},
  };
  for (const Case& c : cases) {
    // The 7 is a marker that no row expects as its id, so an id left alone can be told from one
    // overwritten with 0.
    std::uint64_t id = 7;
    EXPECT_EQ(plat::ParseWindowId(c.text, id), c.ok) << c.text;
    EXPECT_EQ(id, c.ok ? c.id : 7u) << c.text << ": a refused number leaves the id as it was";
  }
}

struct ClaimCase {
  Words arguments;
  // Null where the framework gives no window. An empty string counts the same: "-root" with ""
  // still ends as kRoot.
  const char* frameworkWindow;
  SaverKind kind;
  // 0 for the kinds that carry no number.
  std::uint64_t window;
  // The unclaimed words in their order; a claimed switch is taken out together with its number.
  Words rest;
};

// A later switch replaces kind and number together: after "-window-id 9", "-window" leaves window
// 0, not 9. The decimal 31457283 is the same window as 0x1e00003 in the row before it, so both
// notations go through the switch.
TEST(ClaimXSaverArguments, ClaimsTheFrameworksWordsAndLeavesTheRest) {
  const ClaimCase cases[] = {
      // Without any of them the demo's line is left whole.
      {{}, nullptr, SaverKind::kNone, 0, {}},
      {{"--window", "--scale", "aspect"},
       nullptr,
       SaverKind::kNone,
       0,
       {"--window", "--scale", "aspect"}},
      {{"-root"}, nullptr, SaverKind::kRoot, 0, {}},
      {{"--root", "--smooth"}, nullptr, SaverKind::kRoot, 0, {"--smooth"}},
      // The framework's own window, where it names one, instead of the root window.
      {{"--root"}, "0x400007", SaverKind::kWindowId, 0x400007, {}},
      {{"-root"}, "", SaverKind::kRoot, 0, {}},
      {{"-window-id", "0x1e00003"}, nullptr, SaverKind::kWindowId, 0x1e00003, {}},
      {{"--window-id", "31457283", "--scale=stretch"},
       nullptr,
       SaverKind::kWindowId,
       31457283,
       {"--scale=stretch"}},
      {{"--window-id=0x2a"}, nullptr, SaverKind::kWindowId, 42, {}},
      {{"-window"}, nullptr, SaverKind::kOwnWindow, 0, {}},
      // Two dashes: the demo's own window, no saver.
      {{"--window"}, nullptr, SaverKind::kNone, 0, {"--window"}},
      // The last counts.
      {{"-root", "-window-id", "9"}, nullptr, SaverKind::kWindowId, 9, {}},
      {{"-window-id", "9", "-window"}, nullptr, SaverKind::kOwnWindow, 0, {}},
  };
  for (const ClaimCase& c : cases) {
    const plat::SaverArguments claimed = plat::ClaimXSaverArguments(c.arguments, c.frameworkWindow);
    const std::string line = ::testing::PrintToString(c.arguments);
    // The error has to be looked at by itself, since kNone is also the good result of a line that
    // holds no saver word.
    EXPECT_EQ(claimed.error, "") << line;
    EXPECT_EQ(claimed.target.kind, c.kind) << line;
    EXPECT_EQ(claimed.target.window, c.window) << line;
    EXPECT_EQ(claimed.rest, c.rest) << line;
  }
}

// Kind, window and rest have no column here: after an error these tests promise nothing about
// them.
struct FailCase {
  Words arguments;
  const char* frameworkWindow;
  const char* error;
};

// The message quotes the switch as it was typed, with its dashes and its space or equals sign,
// then the bad number alone. "-window-id" takes the next word even if it starts with a dash, so
// "-5" is reported as a bad number and not read as another switch. A bad framework window fails
// the line although "-root" itself is good.
TEST(ClaimXSaverArguments, NamesWhatCannotBeUsedInOneLine) {
  const FailCase cases[] = {
      {{"-window-id"},
       nullptr,
       "ffxdemo: '-window-id' needs the number of the window to draw into (decimal, or "
       "hexadecimal after 0x)"},
      {{"--window-id", "pane"},
       nullptr,
       "ffxdemo: '--window-id pane': 'pane' is not a window's number (decimal, or hexadecimal "
       "after 0x)"},
      {{"--window-id=0x"},
       nullptr,
       "ffxdemo: '--window-id=0x': '0x' is not a window's number (decimal, or hexadecimal after "
       "0x)"},
      // A number after a bad one does not save the line.
      {{"-window-id", "-5", "-window-id", "5"},
       nullptr,
       "ffxdemo: '-window-id -5': '-5' is not a window's number (decimal, or hexadecimal after "
       "0x)"},
      {{"-root"},
       "screen",
       "ffxdemo: 'XSCREENSAVER_WINDOW=screen': 'screen' is not a window's number (decimal, or "
       "hexadecimal after 0x)"},
  };
  for (const FailCase& c : cases) {
    const plat::SaverArguments claimed = plat::ClaimXSaverArguments(c.arguments, c.frameworkWindow);
    EXPECT_EQ(claimed.error, c.error) << ::testing::PrintToString(c.arguments);
    // Holds the one-line rule even if a row's expected text is later edited to contain a newline.
    EXPECT_EQ(claimed.error.find('\n'), std::string::npos);
  }
}

struct WindowsCase {
  Words arguments;
  // Decides what a line without a saver switch means: kSettings if true, kNone if false. A switch
  // outweighs it, as "-s" with false still gives kRun.
  bool startedAsSaver;
  SaverKind kind;
  std::uint64_t window;
  Words rest;
};

// Slash or dash, either letter case, and a number after a colon or as the next word all lead to
// the same target: "/p 1234", "/P:1234" and "-p 0x4d2" agree, as 4 * 256 + 13 * 16 + 2 = 1234.
TEST(ClaimWindowsSaverArguments, ReadsEverySpellingWindowsAndPeopleUse) {
  const WindowsCase cases[] = {
      // As ffxdemo.exe without them: the demo.
      {{}, false, SaverKind::kNone, 0, {}},
      {{"--window"}, false, SaverKind::kNone, 0, {"--window"}},
      // As ffxdemo.scr without them: the settings, as Explorer's "Configure" starts it.
      {{}, true, SaverKind::kSettings, 0, {}},
      {{"--smooth"}, true, SaverKind::kSettings, 0, {"--smooth"}},
      {{"/s"}, true, SaverKind::kRun, 0, {}},
      {{"/S"}, true, SaverKind::kRun, 0, {}},
      {{"-s"}, false, SaverKind::kRun, 0, {}},
      {{"/s", "--scale", "aspect"}, true, SaverKind::kRun, 0, {"--scale", "aspect"}},
      {{"/p", "1234"}, true, SaverKind::kPreview, 1234, {}},
      {{"/P:1234"}, true, SaverKind::kPreview, 1234, {}},
      {{"-p", "0x4d2"}, true, SaverKind::kPreview, 1234, {}},
      {{"/c"}, true, SaverKind::kSettings, 0, {}},
      {{"/c:5678"}, true, SaverKind::kSettings, 5678, {}},
      {{"-C", "5678"}, true, SaverKind::kSettings, 5678, {}},
      // The settings take a following word only where it is a number.
      {{"/c", "--smooth"}, true, SaverKind::kSettings, 0, {"--smooth"}},
      // Words that only begin like them are no switch.
      {{"/save"}, false, SaverKind::kNone, 0, {"/save"}},
      {{"--scale", "stretch"}, false, SaverKind::kNone, 0, {"--scale", "stretch"}},
  };
  for (const WindowsCase& c : cases) {
    const plat::SaverArguments claimed =
        plat::ClaimWindowsSaverArguments(c.arguments, c.startedAsSaver);
    const std::string line = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(claimed.error, "") << line;
    EXPECT_EQ(claimed.target.kind, c.kind) << line;
    EXPECT_EQ(claimed.target.window, c.window) << line;
    EXPECT_EQ(claimed.rest, c.rest) << line;
  }
}

// A colon commits the word to a number: "/c:x" is an error, while "/c" followed by a word that is
// no number leaves that word in the rest. "/p" alone lacks its number, but "/p:" has one that is
// empty, hence the two different messages.
TEST(ClaimWindowsSaverArguments, NamesWhatCannotBeUsedInOneLine) {
  const struct {
    Words arguments;
    const char* error;
  } cases[] = {
      {{"/p"},
       "ffxdemo: '/p' needs the number of the window to preview in (decimal, or hexadecimal "
       "after 0x)"},
      {{"/p", "desk"},
       "ffxdemo: '/p desk': 'desk' is not a window's number (decimal, or hexadecimal after 0x)"},
      {{"/p:"}, "ffxdemo: '/p:': '' is not a window's number (decimal, or hexadecimal after 0x)"},
      {{"/p", "0"},
       "ffxdemo: '/p 0': '0' is not a window's number (decimal, or hexadecimal after 0x)"},
      {{"/c:x"},
       "ffxdemo: '/c:x': 'x' is not a window's number (decimal, or hexadecimal after 0x)"},
      {{"/s:1"}, "ffxdemo: '/s:1' takes no window's number"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plat::ClaimWindowsSaverArguments(c.arguments, true).error, c.error)
        << ::testing::PrintToString(c.arguments);
  }
}

// Each axis is judged by itself, in either direction: 4 is still a tremor and 5 is a move. The
// pair (4, 4) stays a tremor though its diagonal is about 5.7, so neither the distance nor the sum
// of the two counts; in (-10, 3) one axis is enough.
TEST(SaverPointerMoved, ASmallTremorIsNoMove) {
  const struct {
    int dx, dy;
    bool moved;
  } cases[] = {
      {0, 0, false}, {1, 0, false}, {0, -1, false}, {4, 4, false},  {-4, -4, false},
      {5, 0, true},  {0, -5, true}, {10, 0, true},  {-10, 3, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plat::SaverPointerMoved(c.dx, c.dy), c.moved) << c.dx << ", " << c.dy;
  }
}

}  // namespace
