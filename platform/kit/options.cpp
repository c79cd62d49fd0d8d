/*
 * Turns a command line into a result to act on, and writes the text that answers it on the
 * terminal. ParseOptions walks the arguments once, looks flags up in one table and scale names in
 * another, and stops at the first argument it cannot use; requests for help or the version are
 * only remembered until the walk ends. Arguments quoted in an error go through ShownArgument,
 * which decodes UTF-8 and escapes what would steer a terminal. EndStart then prints the outcome
 * and gives the exit code.
 */
#include "platform/kit/options.h"

#include <cstdio>

namespace plat {
namespace {

constexpr char kProgram[] = "ffxdemo";
// Error messages list the scalings from this text, not from kScaleNames, so a new scaling has to
// be added to both and to UsageText.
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
  bool windowsOnly;  // a '/' word, which only Windows programs take
};
// Several names may share a kind, as the help flags do. A new kind also needs a case in
// ParseOptions' switch, which has no default: without one the flag would be accepted and do
// nothing.
constexpr Flag kFlags[] = {
    {"--window", FlagKind::kWindow, false},   {"--fullscreen", FlagKind::kFullscreen, false},
    {"--smooth", FlagKind::kSmooth, false},   {"--help", FlagKind::kHelp, false},
    {"-h", FlagKind::kHelp, false},           {"/?", FlagKind::kHelp, true},
    {"--version", FlagKind::kVersion, false},
};

const Flag* FlagByName(const std::string& name, UsagePlatform platform) {
  for (const Flag& flag : kFlags) {
    if (flag.windowsOnly && platform != UsagePlatform::kWindows) continue;
    if (name == flag.name) return &flag;
  }
  return nullptr;
}

// Windows programs take options written with '/' as well as '-'.
bool IsOption(const std::string& argument, UsagePlatform platform) {
  // An empty argument is no option, so ParseOptions reports it as unexpected, quoted as ''.
  if (argument.empty()) return false;
  return argument[0] == '-' || (argument[0] == '/' && platform == UsagePlatform::kWindows);
}

std::string Quoted(const std::string& text) { return "'" + ShownArgument(text) + "'"; }

// The character that starts at `text[at]`, and its length in bytes; a length of 0 where
// the bytes there are no well-formed UTF-8 (overlong, a surrogate, past U+10FFFF, cut off).
struct Decoded {
  char32_t character;
  std::size_t length;
};
// `at` must be inside the text, as the lead byte is read unchecked.
Decoded DecodeUtf8(const std::string& text, std::size_t at) {
  // The lead byte's form for each length of sequence, and the smallest character each may
  // hold (a smaller one is an overlong form).
  struct Form {
    unsigned char mask;
    unsigned char bits;
    std::size_t length;
    char32_t smallest;
  };
  // At most one form matches a lead byte. Continuation bytes (0x80 to 0xBF) and 0xF8 upwards match
  // none, and so count as malformed.
  constexpr Form kForms[] = {
      {0xE0, 0xC0, 2, 0x80}, {0xF0, 0xE0, 3, 0x800}, {0xF8, 0xF0, 4, 0x10000}};
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  const Form* form = nullptr;
  for (const Form& candidate : kForms) {
    if ((lead & candidate.mask) == candidate.bits) form = &candidate;
  }
  if (form == nullptr) return {0, 0};
  const std::size_t length = form->length;
  // The bits outside the mask are the lead's share of the character; each continuation byte adds
  // six more. For E2 82 AC: 0x2, then 0x82, then 0x20AC.
  char32_t character = lead & static_cast<unsigned char>(~form->mask);
  // Checked before any continuation byte is read, so a sequence cut off by the end of the text is
  // not read past it.
  if (text.size() - at < length) return {0, 0};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return {0, 0};
    character = (character << 6) | (byte(at + i) & 0x3Fu);
  }
  // C0 80, for example, decodes to 0, which is below the 0x80 that a two-byte form must reach.
  if (character < form->smallest || character > 0x10FFFF ||
      (character >= 0xD800 && character <= 0xDFFF)) {
    return {0, 0};
  }
  return {character, length};
}

// Characters a terminal acts on instead of showing: C0 and C1 controls, DEL, and those that
// break a line or turn the direction of the text after them.
bool ActsOnTerminal(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// The lowest `digits` hex digits of the value, padded with zeros: Hex(0x1B, 2) is "1b". Higher
// digits are dropped, so the caller picks a count that is wide enough.
std::string Hex(unsigned value, int digits) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) {
    text[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
  }
  return text;
}

std::string Escaped(char32_t c) {
  switch (c) {
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    default:
      break;
  }
  return c < 0x80 ? "\\x" + Hex(c, 2) : "\\u" + Hex(c, 4);
}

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

// Counts what is shown, not bytes: a well-formed character shown as it is counts one, an escape as
// many as it has letters. Each turn moves on by at least one byte, so malformed input cannot stall
// the loop. As line breaks are escaped, a quoted argument stays on one line.
std::string ShownArgument(const std::string& argument) {
  std::string shown;
  std::size_t characters = 0;
  for (std::size_t at = 0; at < argument.size();) {
    const Decoded decoded = DecodeUtf8(argument, at);
    std::string piece;
    std::size_t width = 1;
    if (decoded.length == 0) {
      piece = "\\x" + Hex(static_cast<unsigned char>(argument[at]), 2);
      width = piece.size();
      at += 1;
    } else if (ActsOnTerminal(decoded.character)) {
      piece = Escaped(decoded.character);
      width = piece.size();
      at += decoded.length;
    } else {
      piece = argument.substr(at, decoded.length);
      at += decoded.length;
    }
    // Tested before the piece is added, so an escape is never cut in half. Text that fills the
    // limit exactly stays whole; the "..." comes on top of the limit.
    if (characters + width > kShownCharacters) return shown + "...";
    shown += piece;
    characters += width;
  }
  return shown;
}

OptionsResult ParseOptions(const std::vector<std::string>& arguments, UsagePlatform platform) {
  OptionsResult result;
  bool help = false;
  bool version = false;
  // Sets the shared result and returns a copy of it. Options read before the failure stay in it,
  // so the action has to be looked at before them.
  const auto fail = [&result](const std::string& error) {
    result.action = OptionsAction::kFail;
    result.error = Failure(error);
    return result;
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!IsOption(argument, platform)) {
      return fail("unexpected argument " + Quoted(argument) + ": the demo takes options only");
    }
    // "--name=value" is split at its first '='.
    const std::size_t equals = argument.find('=');
    // Without a '=' the position is npos, and substr then takes the whole argument.
    const std::string name = argument.substr(0, equals);
    const bool hasValue = equals != std::string::npos;
    if (name == "--scale") {
      std::string value;
      if (hasValue) {
        value = argument.substr(equals + 1);
      } else if (i + 1 < arguments.size() && arguments[i + 1].rfind("--", 0) != 0) {
        // Stepping `i` here keeps the loop from reading the value again as an argument. A next
        // word that starts with "--" is left alone, so "--scale --smooth" reports a missing value;
        // "--scale -h" takes "-h" as the value and fails as an unknown scaling.
        value = arguments[++i];
      }
      // "--scale=", an empty next argument and "--scale" at the end of the line all arrive here.
      if (value.empty()) {
        return fail("option '--scale' needs a value: " + std::string(kScaleValues));
      }
      if (!ScaleByName(value, result.options.presentation.scale)) {
        return fail("unknown scaling " + Quoted(value) + " for '--scale': it is one of " +
                    kScaleValues);
      }
      continue;
    }
    const Flag* flag = FlagByName(name, platform);
    if (flag == nullptr) return fail("unknown option " + Quoted(argument));
    // Comes after the lookup, so "--foo=1" is reported as unknown, and only a known flag as taking
    // no value.
    if (hasValue) {
      return fail("option " + Quoted(name) + " takes no value, but was given " + Quoted(argument));
    }
    switch (flag->kind) {
      case FlagKind::kWindow:
        result.options.window = true;
        break;
      case FlagKind::kFullscreen:
        // Set even though it is the default, so that it undoes an earlier --window.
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
  // Decided only after the whole line was read, so "--help --foo" still fails. With neither
  // request the action stays kRun.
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
      "  --smooth          blend the pixels as they are scaled (the default: sharp)\n";
  text += onLinux ? "  -h, --help        print this help and exit\n"
                  : "  -h, --help, /?    print this help and exit\n";
  text +=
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

std::string HelpHint() { return "Try '" + std::string(kProgram) + " --help'."; }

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
  // Both lines go to standard error, which leaves standard output empty on a failure. The error
  // already begins with the program's name, put there by Failure.
  std::fprintf(stderr, "%s\n%s\n", result.error.c_str(), HelpHint().c_str());
  return kOptionsExitCode;
}

}  // namespace plat
