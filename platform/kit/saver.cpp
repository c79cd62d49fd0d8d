/*
 * Sorts a command line into a screen saver's target, the words left for the demo's own options,
 * and an error line. Each platform's claim function walks the words in order, pushing those it
 * doesn't recognise onto `rest` unchanged and letting a later target replace an earlier one. Both
 * read window numbers through ParseWindowId and stop at the first failure, so `rest` may then be
 * incomplete and `error` has to be checked first. The pointer test at the end stands apart and
 * keeps no state.
 */
#include "platform/kit/saver.h"

#include <cctype>

namespace plat {
namespace {

constexpr char kProgram[] = "ffxdemo";
constexpr std::uint64_t kLargestId = 0xFFFFFFFFu;
constexpr char kIdForms[] = "decimal, or hexadecimal after 0x";

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

std::string Failure(const std::string& what) { return std::string(kProgram) + ": " + what; }

std::string NotAnId(const std::string& named, const std::string& value) {
  return Failure(Quoted(named) + ": " + Quoted(value) + " is not a window's number (" + kIdForms +
                 ")");
}

std::string Lower(std::string text) {
  // The cast to unsigned char matters: std::tolower is undefined for negative values, which a
  // plain char can hold.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

int DigitValue(char c, int base) {
  // Starting at `base` makes any other character fail the final test, as does 'a' in base 10,
  // whose value 10 is not below the base.
  int value = base;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < base ? value : -1;
}

// The X framework's spelling of an option, with one dash or two: the name without them, or
// empty for a word that is no such option.
std::string XOptionName(const std::string& argument) {
  // Two dashes are tried first, since "--root" also begins with one dash and would come out as
  // "-root".
  if (argument.rfind("--", 0) == 0) return argument.substr(2);
  if (argument.rfind('-', 0) == 0) return argument.substr(1);
  return "";
}

}  // namespace

bool ParseWindowId(const std::string& text, std::uint64_t& id) {
  int base = 10;
  std::size_t start = 0;
  // A bare "0x" is too short for this branch, so it is read as decimal and fails at the 'x'.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    start = 2;
  }
  if (start == text.size()) return false;
  std::uint64_t value = 0;
  for (std::size_t i = start; i < text.size(); ++i) {
    const int digit = DigitValue(text[i], base);
    if (digit < 0) return false;
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    // Checked after each digit, so the 64-bit value cannot wrap however long the text is: it is at
    // most 0xFFFFFFFF before the next multiplication by 10 or 16.
    if (value > kLargestId) return false;
  }
  if (value == 0) return false;
  // Written only on success; a caller's `id` is untouched by a failure.
  id = value;
  return true;
}

SaverArguments ClaimXSaverArguments(const std::vector<std::string>& arguments,
                                    const char* frameworkWindow) {
  SaverArguments result;
  const auto fail = [&result](const std::string& error) {
    result.error = error;
    return result;
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const std::string name = XOptionName(argument);
    if (name == "root") {
      result.target = SaverTarget{SaverKind::kRoot, 0, argument};
      if (frameworkWindow != nullptr && frameworkWindow[0] != '\0') {
        const std::string named = std::string("XSCREENSAVER_WINDOW=") + frameworkWindow;
        std::uint64_t id = 0;
        // A bad framework value fails at once, even if a later argument would have replaced this
        // target.
        if (!ParseWindowId(frameworkWindow, id)) return fail(NotAnId(named, frameworkWindow));
        result.target = SaverTarget{SaverKind::kWindowId, id, named};
      }
    } else if (name == "window" && argument[1] != '-') {
      result.target = SaverTarget{SaverKind::kOwnWindow, 0, argument};
    } else if (name == "window-id" || name.rfind("window-id=", 0) == 0) {
      std::string value;
      // "window-id" is 9 characters, so a longer name has the '=' and its value starts at 10.
      // "-window-id=" gives an empty value, which ParseWindowId refuses.
      if (name.size() > 9) {
        value = name.substr(10);
      } else if (i + 1 < arguments.size()) {
        // The next word is taken whatever it looks like: "-window-id -root" fails with "-root" as
        // the number.
        value = arguments[++i];
      } else {
        return fail(Failure(Quoted(argument) + " needs the number of the window to draw into (" +
                            kIdForms + ")"));
      }
      const std::string named = name.size() > 9 ? argument : argument + " " + value;
      std::uint64_t id = 0;
      if (!ParseWindowId(value, id)) return fail(NotAnId(named, value));
      result.target = SaverTarget{SaverKind::kWindowId, id, named};
    } else {
      result.rest.push_back(argument);
    }
  }
  return result;
}

SaverArguments ClaimWindowsSaverArguments(const std::vector<std::string>& arguments,
                                          bool startedAsSaver) {
  SaverArguments result;
  bool claimed = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const std::string word = Lower(argument);
    // Requiring exactly two characters or a ':' third keeps longer words such as "-scale" out of
    // the saver's switches.
    const bool isSwitch = word.size() >= 2 && (word[0] == '/' || word[0] == '-') &&
                          (word.size() == 2 || word[2] == ':');
    const char letter = isSwitch ? word[1] : '\0';
    if (letter != 's' && letter != 'p' && letter != 'c') {
      result.rest.push_back(argument);
      continue;
    }
    claimed = true;
    // The window's number after ':' in the same word, or as the next word.
    std::string value;
    std::string named = argument;
    bool given = false;
    if (word.size() > 2) {
      // Cut from `argument`, not `word`, so an error quotes the value as typed. "/p:" counts as
      // given but empty, and fails below.
      value = argument.substr(3);
      given = true;
    } else if (i + 1 < arguments.size() && letter != 's') {
      std::uint64_t ignored = 0;
      // Settings take the next word only where it is a number; a preview always does.
      if (letter == 'p' || ParseWindowId(arguments[i + 1], ignored)) {
        value = arguments[++i];
        named = argument + " " + value;
        given = true;
      }
    }
    SaverTarget target{SaverKind::kRun, 0, named};
    if (letter == 's') {
      // Only the ':' form gets here, as "/s" never takes the next word.
      if (given) {
        result.error = Failure(Quoted(argument) + " takes no window's number");
        return result;
      }
    } else if (letter == 'p') {
      target.kind = SaverKind::kPreview;
      if (!given) {
        result.error = Failure(Quoted(argument) +
                               " needs the number of the window to preview in (" + kIdForms + ")");
        return result;
      }
    } else {
      target.kind = SaverKind::kSettings;
    }
    // With no number given, `window` stays 0, so "/c" means no owner, while "/c:0" is an error.
    if (given && !ParseWindowId(value, target.window)) {
      result.error = NotAnId(named, value);
      return result;
    }
    result.target = target;
  }
  if (!claimed && startedAsSaver) result.target = SaverTarget{SaverKind::kSettings, 0, ""};
  return result;
}

bool SaverPointerMoved(int dx, int dy) {
  // Each axis is judged alone and the limit itself is still: (4, 4) has not moved, (5, 0) has.
  return dx > kSaverPointerSlack || dx < -kSaverPointerSlack || dy > kSaverPointerSlack ||
         dy < -kSaverPointerSlack;
}

}  // namespace plat
