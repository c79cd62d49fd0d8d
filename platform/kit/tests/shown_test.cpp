// The shown state: what a back end is told to do as the person switches, the program takes
// and gives back the whole screen and the system moves the window, and where the window
// goes back to. Each case is a script of lines, one input each, with the steps it must give.
#include "platform/kit/shown.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using plat::ShownEvent;

// Where a window for the mode goes first, on a 1920 x 1080 desktop.
constexpr plat::Rect kFirst{320, 60, 1280, 960};

std::string Describe(const plat::ShownSteps& steps) {
  std::ostringstream out;
  if (steps.toScreen) out << "screen ";
  if (steps.toWindow) out << "window ";
  if (steps.place) {
    out << "place " << steps.client.x << ',' << steps.client.y << ' ' << steps.client.width << 'x'
        << steps.client.height << ' ';
  }
  if (steps.maximise) out << "maximise ";
  std::string text = out.str();
  if (!text.empty()) text.pop_back();
  return text;
}

std::string Describe(const plat::Rect& r, bool maximised) {
  std::ostringstream out;
  out << r.x << ',' << r.y << ' ' << r.width << 'x' << r.height << (maximised ? " maximised" : "");
  return out.str();
}

// One input, as the script says it: "start window|screen", "toggle", "exclusive 0|1",
// "mode X Y W H", "wait MS" (time passes, then the back end settles), "moved X Y",
// "resized W H", "maximised", "axis-maximised", "axis-restored", "minimised", "restored",
// "entered", "left".
struct Line {
  std::string input;
  std::string steps;  // what the input (or the settling after it) gives; "" for nothing
};

struct Script {
  const char* name;
  std::vector<Line> lines;
  const char* back;  // where the window goes back to at the end
  bool settling;     // still settling at the end
};

class Runner {
 public:
  // The steps the line gives, or "?" for a line the script cannot say.
  std::string Run(const std::string& line) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    plat::ShownReport report;
    if (word == "start") {
      std::string how;
      in >> how;
      return Describe(plat::ShownStart(state_, how == "window", kFirst, now_));
    }
    if (word == "toggle") return Describe(plat::ShownToggle(state_, now_));
    if (word == "exclusive") {
      int on = 0;
      in >> on;
      return Describe(plat::ShownSetExclusive(state_, on != 0, now_));
    }
    if (word == "mode") {
      plat::Rect place;
      in >> place.x >> place.y >> place.width >> place.height;
      return Describe(plat::ShownNewMode(state_, place, now_));
    }
    if (word == "wait") {
      int ms = 0;
      in >> ms;
      now_ += static_cast<std::uint32_t>(ms);
    } else if (word == "moved") {
      report.event = ShownEvent::kMoved;
      in >> report.x >> report.y;
    } else if (word == "resized") {
      report.event = ShownEvent::kResized;
      in >> report.width >> report.height;
    } else if (word == "maximised") {
      report.event = ShownEvent::kMaximised;
    } else if (word == "axis-maximised") {
      report.event = ShownEvent::kAxisMaximised;
    } else if (word == "axis-restored") {
      report.event = ShownEvent::kAxisRestored;
    } else if (word == "minimised") {
      report.event = ShownEvent::kMinimised;
    } else if (word == "restored") {
      report.event = ShownEvent::kRestored;
    } else if (word == "entered") {
      report.event = ShownEvent::kScreenEntered;
    } else if (word == "left") {
      report.event = ShownEvent::kScreenLeft;
    } else {
      return "?";
    }
    if (word != "wait") plat::ShownReported(state_, report, now_);
    return Describe(plat::ShownSettle(state_, now_).steps);
  }

  const plat::ShownState& state() const { return state_; }

 private:
  plat::ShownState state_;
  std::uint32_t now_ = 5000;
};

// The lines of a window placed where its steps asked and settled, then moved by the person.
std::vector<Line> Settled(const std::string& start, const std::vector<Line>& more) {
  std::vector<Line> lines;
  if (start == "window") {
    lines = {{"start window", "window place 320,60 1280x960"},
             {"moved 320 60", ""},
             {"resized 1280 960", ""},
             {"wait 200", ""}};
  } else {
    lines = {{"start screen", "screen"}, {"entered", ""}};
  }
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

// A round trip to the whole screen and back, the system's reports as a window manager gives
// them: the screen's size, then on the way back the window where the manager last had it
// (one frame off), which is when it is placed.
std::vector<Line> RoundTrip(const std::string& back) {
  return {{"wait 200", ""},
          {"toggle", "screen"},
          {"moved 0 0", ""},
          {"resized 1920 1080", ""},
          {"entered", ""},
          {"toggle", "window"},
          {"left", ""},
          {"moved 101 70", "place " + back},
          {"resized 800 600", ""},
          {"moved 100 50", ""},
          {"wait 200", ""}};
}

// A person's maximise as fluxbox carries it out on a busy desktop, a settled window's at
// 100,50 800x600: down first, across 600 ms later.
std::vector<Line> MaximisedOneAxisAtATime() {
  return {{"wait 500", ""},         {"axis-maximised", ""},    {"moved 100 19", ""},
          {"resized 800 1036", ""}, {"wait 600", ""},          {"maximised", ""},
          {"moved 0 19", ""},       {"resized 1920 1038", ""}, {"wait 500", ""}};
}

std::vector<Line> Join(const std::vector<std::vector<Line>>& parts) {
  std::vector<Line> lines;
  for (const auto& part : parts) lines.insert(lines.end(), part.begin(), part.end());
  return lines;
}

TEST(Shown, ScriptsGiveTheirStepsAndTheWindowGoesBackWhereItWas) {
  const std::vector<Line> moved = {{"wait 500", ""}, {"moved 100 50", ""}, {"resized 800 600", ""}};
  const Script scripts[] = {
      {"a window made where the mode's goes", Settled("window", {}), "320,60 1280x960", false},
      {"the whole screen made at the start", Settled("screen", {}), "320,60 1280x960", false},
      {"ten round trips bring the moved window back to the pixel",
       Join({Settled("window", moved), RoundTrip("100,50 800x600"), RoundTrip("100,50 800x600"),
             RoundTrip("100,50 800x600"), RoundTrip("100,50 800x600"), RoundTrip("100,50 800x600"),
             RoundTrip("100,50 800x600"), RoundTrip("100,50 800x600"), RoundTrip("100,50 800x600"),
             RoundTrip("100,50 800x600"), RoundTrip("100,50 800x600")}),
       "100,50 800x600", false},
      {"from the whole screen at the start, back to the mode's place",
       Join({Settled("screen", {}),
             {{"toggle", "window"},
              {"left", ""},
              {"moved 320 60", "place 320,60 1280x960"},
              {"resized 1280 960", ""},
              {"wait 200", ""}}}),
       "320,60 1280x960", false},
      {"a maximised window goes back maximised, restored to where it was",
       Settled("window", {{"wait 500", ""},
                          // Its size before it says it is maximised, as X11 gives them.
                          {"resized 1920 1050", ""},
                          {"maximised", ""},
                          {"toggle", "screen"},
                          {"resized 1920 1080", ""},
                          {"entered", ""},
                          {"toggle", "window maximise"},
                          {"left", ""},
                          {"resized 1920 1050", ""},
                          {"maximised", ""},
                          {"wait 200", ""}}),
       "320,60 1280x960 maximised", false},
      {"restored from maximised, it goes back as a window",
       Settled("window", {{"wait 500", ""},
                          {"maximised", ""},
                          {"restored", ""},
                          {"toggle", "screen"},
                          {"entered", ""},
                          {"toggle", "window"}}),
       "320,60 1280x960", true},
      // Restored, the window's place comes before the word that it is no longer maximised.
      {"a window maximised one axis at a time goes back where the person had it",
       Join({Settled("window", moved),
             MaximisedOneAxisAtATime(),
             {{"moved 100 50", ""},
              {"resized 800 600", ""},
              {"restored", ""},
              {"wait 500", ""},
              {"toggle", "screen"},
              {"entered", ""},
              {"toggle", "window"},
              {"left", ""},
              {"moved 0 0", "place 100,50 800x600"}}}),
       "100,50 800x600", true},
      {"a window maximised one axis at a time goes back maximised",
       Join({Settled("window", moved),
             MaximisedOneAxisAtATime(),
             {{"toggle", "screen"}, {"entered", ""}, {"toggle", "window maximise"}}}),
       "100,50 800x600 maximised", true},
      {"moves and resizes while minimised are not the person's",
       Settled("window", {{"wait 500", ""},
                          {"minimised", ""},
                          {"moved -32000 -32000", ""},
                          {"resized 160 24", ""},
                          {"restored", ""},
                          {"moved 320 60", ""},
                          {"resized 1280 960", ""}}),
       "320,60 1280x960", false},
      {"a maximised window minimised and restored stays maximised",
       Settled("window", {{"wait 500", ""},
                          {"maximised", ""},
                          {"minimised", ""},
                          {"restored", ""},
                          {"toggle", "screen"},
                          {"entered", ""},
                          {"toggle", "window maximise"}}),
       "320,60 1280x960 maximised", true},
      {"a storm of switches leaves the place as it was",
       Join({Settled("window", moved),
             {{"wait 200", ""},
              {"toggle", "screen"},
              {"wait 5", ""},
              {"toggle", "window"},
              {"moved 0 0", "place 100,50 800x600"},
              {"wait 5", ""},
              {"toggle", "screen"},
              {"resized 1920 1080", ""},
              {"wait 5", ""},
              {"toggle", "window"},
              {"entered", ""},
              {"left", ""},
              {"moved 101 70", "place 100,50 800x600"},
              {"wait 5", ""},
              {"toggle", "screen"},
              {"wait 5", ""},
              {"toggle", "window"},
              {"moved 100 50", "place 100,50 800x600"},
              {"resized 800 600", ""},
              {"wait 200", ""}}}),
       "100,50 800x600", false},
      {"the program giving the screen back shows the window; taking it again, the screen",
       Settled("screen", {{"exclusive 0", "window"},
                          {"left", ""},
                          {"moved 320 60", "place 320,60 1280x960"},
                          {"resized 1280 960", ""},
                          {"toggle", ""},
                          {"exclusive 1", ""},
                          {"toggle", "screen"},
                          {"entered", ""}}),
       "320,60 1280x960", false},
      {"a window manager that keeps the window elsewhere is asked twice, then has its way",
       Settled("window", {{"wait 500", ""},
                          {"toggle", "screen"},
                          {"entered", ""},
                          {"toggle", "window"},
                          {"left", ""},
                          {"moved 321 80", "place 320,60 1280x960"},
                          {"wait 100", ""},
                          {"wait 100", "place 320,60 1280x960"},
                          {"moved 321 80", ""},
                          {"wait 200", "place 320,60 1280x960"},
                          {"wait 200", ""},
                          {"wait 600", ""},
                          {"wait 500", ""}}),
       "321,80 1280x960", false},
      {"a window manager moving the window again just after it showed it is corrected",
       Join({Settled("window", moved),
             {{"wait 200", ""},
              {"toggle", "screen"},
              {"entered", ""},
              {"toggle", "window"},
              {"left", ""},
              {"moved 100 50", "place 100,50 800x600"},
              {"resized 800 600", ""},
              {"wait 50", ""},
              {"moved 101 70", ""},
              {"wait 200", "place 100,50 800x600"},
              {"moved 100 50", ""},
              {"wait 200", ""}}}),
       "100,50 800x600", false},
      {"a window the system reports nothing of is placed once the system is quiet",
       Settled("window", {{"wait 500", ""},
                          {"toggle", "screen"},
                          {"entered", ""},
                          {"toggle", "window"},
                          {"left", ""},
                          {"wait 100", ""},
                          {"wait 100", "place 320,60 1280x960"}}),
       "320,60 1280x960", true},
      {"the screen is never asked for again while the system is slow to show it",
       Settled("window", {{"wait 500", ""},
                          {"toggle", "screen"},
                          {"wait 400", ""},
                          {"wait 400", ""},
                          {"resized 1920 1080", ""},
                          {"entered", ""}}),
       "320,60 1280x960", false},
      {"a new mode places a window, and one on the screen goes back to its place",
       Join({Settled("window", moved),
             {{"mode 200 100 640 480", "place 200,100 640x480"},
              {"moved 200 100", ""},
              {"resized 640 480", ""},
              {"toggle", "screen"},
              {"entered", ""},
              {"mode 10 20 960 720", ""},
              {"toggle", "window"}}}),
       "10,20 960x720", true},
  };
  for (const Script& script : scripts) {
    SCOPED_TRACE(script.name);
    Runner runner;
    for (const Line& line : script.lines) {
      EXPECT_EQ(runner.Run(line.input), line.steps) << "after \"" << line.input << '"';
    }
    EXPECT_EQ(Describe(runner.state().back, runner.state().backMaximised), script.back);
    EXPECT_EQ(runner.state().settling, script.settling);
  }
}

}  // namespace
