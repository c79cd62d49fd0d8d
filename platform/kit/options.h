// The demo's command line, read by the platform's start before any window opens: how the
// picture is shown (the whole screen or a window, the scaling, the sampling), and the help
// and version requests. The program's own modules never see it.
#pragma once

#include <string>
#include <vector>

#include "platform/kit/present.h"

namespace plat {

// How the platform shows the program's frames.
struct StartOptions {
  bool window = false;        // --window: in a window of its own, not on the whole screen
  Presentation presentation;  // --scale, --smooth
};

enum class OptionsAction {
  kRun,      // start the program with `options`
  kHelp,     // print the usage on standard output, exit 0
  kVersion,  // print the version on standard output, exit 0
  kFail,     // print `error` and the usage on standard error, exit kOptionsExitCode
};

// Exit code of a command line that cannot be used.
constexpr int kOptionsExitCode = 2;

struct OptionsResult {
  OptionsAction action = OptionsAction::kRun;
  StartOptions options;
  std::string error;  // kFail: one line naming the argument and what is wrong with it
};

// Reads the arguments after the program's name: those that begin with '-' are options;
// the other words change nothing, as the program reads no command line (its start hands
// WinMain an empty one). The last of
// --window and --fullscreen counts, as does the last --scale; "--scale MODE" and
// "--scale=MODE" are the same. An option that cannot be used fails the whole line, whatever
// else it asks for; otherwise --help wins over --version, and both over running.
OptionsResult ParseOptions(const std::vector<std::string>& arguments);

// The platforms whose keys and pictures folder the usage describes.
enum class UsagePlatform { kLinux, kWindows };

// Every option and key, for --help and after a line that cannot be used.
std::string UsageText(UsagePlatform platform);

// The line --version prints: the program's name and `version`.
std::string VersionLine(const std::string& version);

// Does what a result other than kRun asks (the usage or the version on standard output, or
// the error and the usage on standard error) and returns the start's exit code.
int EndStart(const OptionsResult& result, UsagePlatform platform, const std::string& version);

}  // namespace plat
