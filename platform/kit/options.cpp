#include "platform/kit/options.h"

#include <cstdio>

namespace plat {
namespace {

constexpr char kProgram[] = "ffxdemo";
constexpr char kScaleValues[] = "integer, aspect or stretch";

struct ScaleName {
  const char* name;
  ScaleMode mode;
};
constexpr ScaleName kScaleNames[] = {
    {"integer", ScaleMode::kInteger},
    {"aspect", ScaleMode::kAspect},
    {"stretch", ScaleMode::kStretch},
};

// The options that take no value.
enum class FlagKind { kWindow, kFullscreen, kSmooth, kHelp, kVersion };
struct Flag {
  const char* name;
  FlagKind kind;
};
constexpr Flag kFlags[] = {
    {"--window", FlagKind::kWindow},   {"--fullscreen", FlagKind::kFullscreen},
    {"--smooth", FlagKind::kSmooth},   {"--help", FlagKind::kHelp},
    {"--version", FlagKind::kVersion},
};

const Flag* FlagByName(const std::string& name) {
  for (const Flag& flag : kFlags) {
    if (name == flag.name) return &flag;
  }
  return nullptr;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

std::string Failure(const std::string& what) { return std::string(kProgram) + ": " + what; }

bool ScaleByName(const std::string& name, ScaleMode& mode) {
  for (const ScaleName& entry : kScaleNames) {
    if (name == entry.name) {
      mode = entry.mode;
      return true;
    }
  }
  return false;
}

}  // namespace

OptionsResult ParseOptions(const std::vector<std::string>& arguments) {
  OptionsResult result;
  bool help = false;
  bool version = false;
  const auto fail = [&result](const std::string& error) {
    result.action = OptionsAction::kFail;
    result.error = Failure(error);
    return result;
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Words that are no option are the program's own command line, which it ignores.
    if (argument.empty() || argument[0] != '-') continue;
    // "--name=value" is split at its first '='.
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const bool hasValue = equals != std::string::npos;
    if (name == "--scale") {
      std::string value;
      if (hasValue) {
        value = argument.substr(equals + 1);
      } else if (i + 1 < arguments.size() && arguments[i + 1].rfind("--", 0) != 0) {
        value = arguments[++i];
      }
      if (value.empty()) {
        return fail("option '--scale' needs a value: " + std::string(kScaleValues));
      }
      if (!ScaleByName(value, result.options.presentation.scale)) {
        return fail("unknown scaling " + Quoted(value) + " for '--scale': it is one of " +
                    kScaleValues);
      }
      continue;
    }
    const Flag* flag = FlagByName(name);
    if (flag == nullptr) return fail("unknown option " + Quoted(argument));
    if (hasValue) {
      return fail("option " + Quoted(name) + " takes no value, but was given " + Quoted(argument));
    }
    switch (flag->kind) {
      case FlagKind::kWindow:
        result.options.window = true;
        break;
      case FlagKind::kFullscreen:
        result.options.window = false;
        break;
      case FlagKind::kSmooth:
        result.options.presentation.sampling = Sampling::kSmooth;
        break;
      case FlagKind::kHelp:
        help = true;
        break;
      case FlagKind::kVersion:
        version = true;
        break;
    }
  }
  if (help) {
    result.action = OptionsAction::kHelp;
  } else if (version) {
    result.action = OptionsAction::kVersion;
  }
  return result;
}

std::string UsageText(UsagePlatform platform) {
  const bool onLinux = platform == UsagePlatform::kLinux;
  std::string text =
      "Usage: ffxdemo [OPTION]...\n"
      "Shows the demo on the whole screen, or in a window.\n"
      "\n"
      "Options:\n"
      "  --fullscreen      on the whole screen (the default)\n"
      "  --window          in a window, which can be resized\n"
      "  --scale MODE      how the picture fills the screen or the window:\n"
      "                      integer  the largest whole-number scale, square pixels,\n"
      "                               black around it (the default)\n"
      "                      aspect   as large as it fits, keeping its shape\n"
      "                      stretch  all of it\n"
      "  --smooth          blend the pixels as they are scaled (the default: sharp)\n"
      "  --help            print this help and exit\n"
      "  --version         print the version and exit\n"
      "\n"
      "Keys:\n"
      "  Space             show or hide the frame rate\n"
      "  Escape            quit\n";
  text += "  Alt+Enter, F11    switch between the window and the whole screen\n";
  text += "  F12               save a picture of the frame, as composed and as shown,\n";
  text += onLinux
              ? "                    in your pictures folder (XDG_PICTURES_DIR, else ~/Pictures)\n"
              : "                    in your Pictures folder\n";
  return text;
}

std::string VersionLine(const std::string& version) {
  return std::string(kProgram) + " " + version + "\n";
}

int EndStart(const OptionsResult& result, UsagePlatform platform, const std::string& version) {
  const std::string usage = UsageText(platform);
  switch (result.action) {
    case OptionsAction::kHelp:
      std::fputs(usage.c_str(), stdout);
      return 0;
    case OptionsAction::kVersion:
      std::fputs(VersionLine(version).c_str(), stdout);
      return 0;
    case OptionsAction::kRun:
    case OptionsAction::kFail:
      break;
  }
  std::fprintf(stderr, "%s\n%s", result.error.c_str(), usage.c_str());
  return kOptionsExitCode;
}

}  // namespace plat
