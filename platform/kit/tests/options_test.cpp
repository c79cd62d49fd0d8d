// The command line: what each line of arguments starts, and the line that names what is
// wrong with one that cannot be used.
#include "platform/kit/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using plat::OptionsAction;
using plat::Sampling;
using plat::ScaleMode;

struct RunCase {
  std::vector<std::string> arguments;
  OptionsAction action;
  bool window;
  ScaleMode scale;
  Sampling sampling;
};

TEST(ParseOptions, UsableLinesStartWhatTheyAsk) {
  const RunCase cases[] = {
      // None: the whole screen, the whole-number scale, sharp.
      {{}, OptionsAction::kRun, false, ScaleMode::kInteger, Sampling::kSharp},
      {{"--window"}, OptionsAction::kRun, true, ScaleMode::kInteger, Sampling::kSharp},
      {{"--fullscreen"}, OptionsAction::kRun, false, ScaleMode::kInteger, Sampling::kSharp},
      // The last of --window and --fullscreen counts, as does the last --scale.
      {{"--window", "--fullscreen"},
       OptionsAction::kRun,
       false,
       ScaleMode::kInteger,
       Sampling::kSharp},
      {{"--fullscreen", "--window"},
       OptionsAction::kRun,
       true,
       ScaleMode::kInteger,
       Sampling::kSharp},
      {{"--scale", "aspect"}, OptionsAction::kRun, false, ScaleMode::kAspect, Sampling::kSharp},
      {{"--scale=stretch"}, OptionsAction::kRun, false, ScaleMode::kStretch, Sampling::kSharp},
      {{"--scale", "stretch", "--scale=integer"},
       OptionsAction::kRun,
       false,
       ScaleMode::kInteger,
       Sampling::kSharp},
      {{"--smooth", "--window", "--scale", "aspect"},
       OptionsAction::kRun,
       true,
       ScaleMode::kAspect,
       Sampling::kSmooth},
      // Words that are no option are the program's.
      {{"fondo.pcx", "", "--window", "1"},
       OptionsAction::kRun,
       true,
       ScaleMode::kInteger,
       Sampling::kSharp},
      // Help before version, both before running, wherever they stand.
      {{"--window", "--version", "--help"},
       OptionsAction::kHelp,
       true,
       ScaleMode::kInteger,
       Sampling::kSharp},
      {{"--version", "--smooth"},
       OptionsAction::kVersion,
       false,
       ScaleMode::kInteger,
       Sampling::kSmooth},
  };
  for (const RunCase& c : cases) {
    std::string line;
    for (const std::string& a : c.arguments) line += a + " ";
    SCOPED_TRACE(line);
    const plat::OptionsResult result = plat::ParseOptions(c.arguments);
    EXPECT_EQ(result.action, c.action);
    EXPECT_EQ(result.options.window, c.window);
    EXPECT_EQ(result.options.presentation.scale, c.scale);
    EXPECT_EQ(result.options.presentation.sampling, c.sampling);
    EXPECT_EQ(result.error, "");
  }
}

struct FailCase {
  std::vector<std::string> arguments;
  std::string error;
};

TEST(ParseOptions, AnUnusableArgumentFailsTheLineAndIsNamed) {
  const FailCase cases[] = {
      {{"--scale"}, "ffxdemo: option '--scale' needs a value: integer, aspect or stretch"},
      {{"--scale="}, "ffxdemo: option '--scale' needs a value: integer, aspect or stretch"},
      {{"--scale", "--window"},
       "ffxdemo: option '--scale' needs a value: integer, aspect or stretch"},
      {{"--scale", "foo"},
       "ffxdemo: unknown scaling 'foo' for '--scale': it is one of integer, aspect or stretch"},
      {{"--scale=Aspect"},
       "ffxdemo: unknown scaling 'Aspect' for '--scale': it is one of integer, aspect or "
       "stretch"},
      {{"--window=1"}, "ffxdemo: option '--window' takes no value, but was given '--window=1'"},
      {{"--smooth="}, "ffxdemo: option '--smooth' takes no value, but was given '--smooth='"},
      {{"--windowed"}, "ffxdemo: unknown option '--windowed'"},
      {{"--frobnicate=3"}, "ffxdemo: unknown option '--frobnicate=3'"},
      {{"-h"}, "ffxdemo: unknown option '-h'"},
      {{"--"}, "ffxdemo: unknown option '--'"},
      {{"-"}, "ffxdemo: unknown option '-'"},
      {{"words", "--wndow", "more"}, "ffxdemo: unknown option '--wndow'"},
      // A request for help does not save a line that cannot be used, nor the reverse.
      {{"--help", "--bogus"}, "ffxdemo: unknown option '--bogus'"},
      {{"--bogus", "--help"}, "ffxdemo: unknown option '--bogus'"},
      // The first fault is the one named.
      {{"--window", "--scale", "big", "--x"},
       "ffxdemo: unknown scaling 'big' for '--scale': it is one of integer, aspect or stretch"},
  };
  for (const FailCase& c : cases) {
    std::string line;
    for (const std::string& a : c.arguments) line += "[" + a + "] ";
    SCOPED_TRACE(line);
    const plat::OptionsResult result = plat::ParseOptions(c.arguments);
    EXPECT_EQ(result.action, OptionsAction::kFail);
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(result.error.find('\n'), std::string::npos);
  }
}

// The usage names every option the parser takes and every key, on both platforms.
TEST(UsageText, ListsEveryOptionAndKey) {
  for (plat::UsagePlatform platform :
       {plat::UsagePlatform::kLinux, plat::UsagePlatform::kWindows}) {
    const std::string usage = plat::UsageText(platform);
    for (const char* word :
         {"--fullscreen", "--window", "--scale MODE", "integer", "aspect", "stretch", "--smooth",
          "--help", "--version", "Space", "Escape", "Alt+Enter", "F12"}) {
      EXPECT_NE(usage.find(word), std::string::npos) << word;
    }
    EXPECT_EQ(usage.back(), '\n');
    for (std::size_t start = 0, end; start < usage.size(); start = end + 1) {
      end = usage.find('\n', start);
      EXPECT_LE(end - start, 80u) << usage.substr(start, end - start);
    }
  }
  for (const plat::UsagePlatform platform :
       {plat::UsagePlatform::kLinux, plat::UsagePlatform::kWindows}) {
    EXPECT_NE(plat::UsageText(platform).find("Alt+Enter, F11"), std::string::npos);
  }
  EXPECT_EQ(plat::VersionLine("0.1+3.gabc"), "ffxdemo 0.1+3.gabc\n");
}

}  // namespace
