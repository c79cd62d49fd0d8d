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
      {{"-h"}, OptionsAction::kHelp, false, ScaleMode::kInteger, Sampling::kSharp},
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
    for (plat::UsagePlatform platform :
         {plat::UsagePlatform::kLinux, plat::UsagePlatform::kWindows}) {
      const plat::OptionsResult result = plat::ParseOptions(c.arguments, platform);
      EXPECT_EQ(result.action, c.action);
      EXPECT_EQ(result.options.window, c.window);
      EXPECT_EQ(result.options.presentation.scale, c.scale);
      EXPECT_EQ(result.options.presentation.sampling, c.sampling);
      EXPECT_EQ(result.error, "");
    }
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
      {{"-help"}, "ffxdemo: unknown option '-help'"},
      {{"-h=1"}, "ffxdemo: option '-h' takes no value, but was given '-h=1'"},
      {{"--"}, "ffxdemo: unknown option '--'"},
      {{"-"}, "ffxdemo: unknown option '-'"},
      // Every word must be an option: the demo takes no file or other word.
      {{"foo"}, "ffxdemo: unexpected argument 'foo': the demo takes options only"},
      {{""}, "ffxdemo: unexpected argument '': the demo takes options only"},
      {{"--window", "fondo.pcx"},
       "ffxdemo: unexpected argument 'fondo.pcx': the demo takes options only"},
      {{"--scale", "aspect", "stretch"},
       "ffxdemo: unexpected argument 'stretch': the demo takes options only"},
      {{"words", "--wndow", "more"},
       "ffxdemo: unexpected argument 'words': the demo takes options only"},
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
    for (plat::UsagePlatform platform :
         {plat::UsagePlatform::kLinux, plat::UsagePlatform::kWindows}) {
      const plat::OptionsResult result = plat::ParseOptions(c.arguments, platform);
      EXPECT_EQ(result.action, OptionsAction::kFail);
      EXPECT_EQ(result.error, c.error);
      EXPECT_EQ(result.error.find('\n'), std::string::npos);
    }
  }
}

// A word beginning with '/' is an option on Windows, where "/?" asks for help, and a word
// like any other (a path) on Linux.
TEST(ParseOptions, SlashWordsAreOptionsOnWindowsOnly) {
  const struct {
    std::vector<std::string> arguments;
    plat::UsagePlatform platform;
    OptionsAction action;
    std::string error;
  } cases[] = {
      {{"/?"}, plat::UsagePlatform::kWindows, OptionsAction::kHelp, ""},
      {{"--window", "/?"}, plat::UsagePlatform::kWindows, OptionsAction::kHelp, ""},
      {{"/x"}, plat::UsagePlatform::kWindows, OptionsAction::kFail, "ffxdemo: unknown option '/x'"},
      {{"/"}, plat::UsagePlatform::kWindows, OptionsAction::kFail, "ffxdemo: unknown option '/'"},
      {{"/?", "--bogus"},
       plat::UsagePlatform::kWindows,
       OptionsAction::kFail,
       "ffxdemo: unknown option '--bogus'"},
      {{"/?"},
       plat::UsagePlatform::kLinux,
       OptionsAction::kFail,
       "ffxdemo: unexpected argument '/?': the demo takes options only"},
      {{"/tmp"},
       plat::UsagePlatform::kLinux,
       OptionsAction::kFail,
       "ffxdemo: unexpected argument '/tmp': the demo takes options only"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    const plat::OptionsResult result = plat::ParseOptions(c.arguments, c.platform);
    EXPECT_EQ(result.action, c.action);
    EXPECT_EQ(result.error, c.error);
  }
}

// What an error line echoes of the command line cannot move the terminal's cursor, clear
// it, break the line or grow it past one line, whatever the bytes given.
TEST(ShownArgument, EscapesWhatATerminalActsOnAndCutsTheLongOnes) {
  const std::string sixty(plat::kShownCharacters, 'a');
  const struct {
    std::string argument;
    std::string shown;
  } cases[] = {
      {"--window", "--window"},
      {"", ""},
      {"C:\\Pictures\\a b", "C:\\Pictures\\a b"},
      // Printable UTF-8 stays as it is: Latin, Cyrillic, CJK, an emoji.
      {"caf\xc3\xa9 \xd0\xb6 \xe6\x97\xa5 \xf0\x9f\x98\x80",
       "caf\xc3\xa9 \xd0\xb6 \xe6\x97\xa5 \xf0\x9f\x98\x80"},
      {"a\nb", "a\\nb"},
      {"a\r\tb", "a\\r\\tb"},
      {"\x1b[2J", "\\x1b[2J"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x7f", "\\x7f"},
      // C1 controls (U+009B opens an escape sequence on some terminals), the line and
      // paragraph separators, and the marks that turn the text's direction.
      {"\xc2\x9b"
       "2J",
       "\\u009b2J"},
      {"\xe2\x80\xa8", "\\u2028"},
      {"\xe2\x80\xae"
       "cod.exe",
       "\\u202ecod.exe"},
      {"\xe2\x81\xa6", "\\u2066"},
      // Bytes that are no UTF-8: a lone continuation, a lead cut off, an overlong form,
      // a surrogate, past U+10FFFF.
      {"\x9b", "\\x9b"},
      {"a\xc3", "a\\xc3"},
      {"\xe6\x97", "\\xe6\\x97"},
      {"\xc0\xaf", "\\xc0\\xaf"},
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      // Up to the limit in full; past it, cut at a whole character or escape.
      {sixty, sixty},
      {sixty + "b", sixty + "..."},
      {sixty.substr(1) + "\xc3\xa9" + "z", sixty.substr(1) + "\xc3\xa9..."},
      {sixty.substr(2) + "\n", sixty.substr(2) + "\\n"},
      {sixty.substr(1) + "\n", sixty.substr(1) + "..."},
      {std::string(131072, '\x1b'),
       "\\x1b\\x1b\\x1b\\x1b\\x1b\\x1b\\x1b\\x1b\\x1b\\x1b\\x1b\\x1b\\x1b\\x1b\\x1b..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.argument.substr(0, 80)));
    EXPECT_EQ(plat::ShownArgument(c.argument), c.shown);
  }
}

// The error line quotes the argument as shown, so that it stays one short line.
TEST(ParseOptions, TheErrorLineEchoesTheArgumentAsShown) {
  const std::string huge = "--" + std::string(131070, 'x');
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"--x\n\x1b[2J"},
                                             {"fo\no"},
                                             {"--scale", "\x1b]0;title\x07"},
                                             {"--window=\r"},
                                             {huge},
                                             {"--scale=" + huge},
                                             {"--window=" + huge},
                                             {huge.substr(2)}}) {
    SCOPED_TRACE(testing::PrintToString(arguments.back().substr(0, 20)));
    const plat::OptionsResult result = plat::ParseOptions(arguments, plat::UsagePlatform::kLinux);
    EXPECT_EQ(result.action, OptionsAction::kFail);
    for (const char byte : result.error) {
      EXPECT_GE(static_cast<unsigned char>(byte), 0x20);
      EXPECT_NE(byte, '\x7f');
    }
    EXPECT_LT(result.error.size(), 200u);
  }
  EXPECT_EQ(plat::ParseOptions({"--x\x1b[2J"}, plat::UsagePlatform::kLinux).error,
            "ffxdemo: unknown option '--x\\x1b[2J'");
}

// The usage names every option the parser takes and every key, on both platforms.
TEST(UsageText, ListsEveryOptionAndKey) {
  for (plat::UsagePlatform platform :
       {plat::UsagePlatform::kLinux, plat::UsagePlatform::kWindows}) {
    const std::string usage = plat::UsageText(platform);
    for (const char* word :
         {"--fullscreen", "--window", "--scale MODE", "integer", "aspect", "stretch", "--smooth",
          "-h, --help", "--version", "Space", "Escape", "Alt+Enter", "F12"}) {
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
  EXPECT_NE(plat::UsageText(plat::UsagePlatform::kWindows).find("/?"), std::string::npos);
  EXPECT_EQ(plat::UsageText(plat::UsagePlatform::kLinux).find("/?"), std::string::npos);
  EXPECT_EQ(plat::VersionLine("0.1+3.gabc"), "ffxdemo 0.1+3.gabc\n");
  EXPECT_EQ(plat::HelpHint(), "Try 'ffxdemo --help'.");
}

}  // namespace
