/*
 * Works out the names, the folder and the wording of a save from values handed in, and opens no
 * file itself. A failure travels as a ShotOutcome built by ShotFailure; ShotReason pastes its
 * subject and detail into a phrase, and ShotLine and ShotNoticeText each put their own opening
 * before that phrase. For the folder, LinuxPicturesFolder checks the home path, has the caller's
 * `read` fetch the settings file, and passes the text to PicturesFolderFromUserDirs; a folder left
 * empty by that becomes the default one. Nothing is kept between calls.
 */
#include "platform/kit/shot.h"

#include <cstdio>

namespace plat {
namespace {

constexpr char kPicturesKey[] = "XDG_PICTURES_DIR";
constexpr char kHomeVariable[] = "$HOME";
constexpr char kUserDirsFile[] = "/user-dirs.dirs";
constexpr char kDefaultPictures[] = "/Pictures";
constexpr char kLinePrefix[] = "ffxdemo: ";

// The value of a `KEY="value"` line, its backslash escapes undone; false for another line.
bool QuotedValue(const std::string& line, const std::string& key, std::string& value) {
  // Only blanks may stand before the key, so a line commented out with '#' does not match.
  std::size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line.compare(at, key.size(), key) != 0) return false;
  at += key.size();
  // The match above keeps `at` within the line's size, so this compare cannot throw. The quote
  // must follow '=' directly, and a longer key that merely begins with this one is refused here.
  if (line.compare(at, 2, "=\"") != 0) return false;
  value.clear();
  for (at += 2; at < line.size(); ++at) {
    const char c = line[at];
    if (c == '"') return true;
    // An escaped quote is part of the value: a\"b is read as a"b. A backslash that ends the line
    // has nothing to escape and is kept, but the line then fails for want of a closing quote.
    if (c == '\\' && at + 1 < line.size()) {
      value += line[++at];
    } else {
      value += c;
    }
  }
  return false;  // no closing quote
}

// NUL included: the system would cut the path there and save somewhere else.
bool HasControlCharacter(const std::string& text) {
  for (const char c : text) {
    // Plain char may be signed; without the cast a UTF-8 byte such as 0xC3 would be negative,
    // count as below 0x20, and get every accented path refused.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return true;
  }
  return false;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string WithDetail(const std::string& words, const std::string& detail) {
  return detail.empty() ? words : words + ": " + detail;
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

ShotNames ShotNamesAt(const std::tm& when, int attempt) {
  char stem[96];
  // tm_year counts from 1900 and tm_mon from 0, so 100 and 0 are written as 2000 and 01. The zero
  // padding makes the names sort by time.
  std::snprintf(stem, sizeof stem, "ffxdemo-%04d%02d%02d-%02d%02d%02d", when.tm_year + 1900,
                when.tm_mon + 1, when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec);
  std::string base = stem;
  // The number goes into the part both names share: attempt 2 ends in "-2.png" and "-2-shown.png".
  if (attempt > 1) base += "-" + std::to_string(attempt);
  return ShotNames{base + ".png", base + "-shown.png"};
}

std::string ShotPartName(const std::string& name) { return "." + name + ".part"; }

ShotOutcome ShotFailure(ShotProblem problem, const std::string& subject,
                        const std::string& detail) {
  ShotOutcome outcome;
  outcome.problem = problem;
  outcome.subject = subject;
  outcome.detail = detail;
  return outcome;
}

std::string ShotReason(const ShotOutcome& outcome) {
  const std::string& subject = outcome.subject;
  const std::string& detail = outcome.detail;
  switch (outcome.problem) {
    case ShotProblem::kNone:
      return std::string();
    case ShotProblem::kNoFrame:
      return "no frame has been shown yet";
    case ShotProblem::kBusy:
      return "the pictures asked for before it are still being saved";
    case ShotProblem::kTooLarge:
      return "the output is " + subject + " pixels, larger than the " +
             std::to_string(kShotMaxSide) + " x " + std::to_string(kShotMaxSide) +
             " a picture can be saved at";
    case ShotProblem::kNoHome:
      return "HOME is not set, so there is no pictures folder to save it in";
    case ShotProblem::kBadHome:
      // Here, as for kBadUserDirs, `detail` is a clause that starts with its verb, such as "is not
      // a regular file"; the system's words go after a colon through WithDetail instead.
      return "HOME " + detail + ", so there is no pictures folder to save it in";
    case ShotProblem::kBadUserDirs:
      return subject + " " + detail + ", so it cannot say where the pictures folder is";
    case ShotProblem::kBadFolder:
      return subject + " names " + detail;
    case ShotProblem::kNoFolder:
      return WithDetail("cannot find or make your Pictures folder" +
                            (subject.empty() ? std::string() : " " + subject),
                        detail);
    case ShotProblem::kFolderNotMade:
      return WithDetail("cannot make the folder " + subject, detail);
    case ShotProblem::kNotWritten:
      return WithDetail("cannot write " + subject, detail);
    case ShotProblem::kDiskFull:
      return WithDetail("the disk is full: cannot write " + subject, detail);
    case ShotProblem::kNamesTaken:
      return "every name for a picture of this second is taken in " + subject;
    case ShotProblem::kCompressor:
      return WithDetail("the compressor failed", detail);
    case ShotProblem::kStopped:
      return "the demo ended before its files were written";
    case ShotProblem::kNoThread:
      return WithDetail("its thread could not be made", detail);
  }
  return "of an unknown problem";
}

std::string ShotLine(const ShotOutcome& outcome) {
  if (outcome.problem == ShotProblem::kNone) {
    return kLinePrefix + std::string("saved the picture as ") + outcome.frame + " and " +
           outcome.shown;
  }
  return kLinePrefix + std::string("the picture was not saved: ") + ShotReason(outcome);
}

ShotOutcome ShotSizeCheck(int outputWidth, int outputHeight) {
  if (outputWidth > 0 && outputHeight > 0 && outputWidth <= kShotMaxSide &&
      outputHeight <= kShotMaxSide) {
    return ShotOutcome{};
  }
  // A side of zero or less is tested before the limit is blamed, so 0 x 20000 is reported as no
  // frame and not as too large.
  if (outputWidth <= 0 || outputHeight <= 0) return ShotFailure(ShotProblem::kNoFrame);
  return ShotFailure(ShotProblem::kTooLarge,
                     std::to_string(outputWidth) + " x " + std::to_string(outputHeight));
}

std::string ShotNoticeText(const ShotOutcome& outcome) {
  if (outcome.problem == ShotProblem::kNone) return "Picture saved: " + BaseName(outcome.frame);
  return "Picture not saved: " + ShotReason(outcome);
}

bool PicturesFolderFromUserDirs(const std::string& fileText, const std::string& home,
                                const std::string& file, std::string& folder, ShotOutcome& why) {
  bool found = false;
  std::string value;
  std::size_t start = 0;
  while (start < fileText.size()) {
    std::size_t end = fileText.find('\n', start);
    // The last line may lack its newline: `end` becomes the text's size, and `start`, one past it,
    // ends the loop.
    if (end == std::string::npos) end = fileText.size();
    const std::string line = fileText.substr(start, end - start);
    start = end + 1;
    std::string lineValue;
    // QuotedValue can leave half a value behind when it fails, so it fills lineValue, and a broken
    // later line does not spoil a good earlier one.
    if (QuotedValue(line, kPicturesKey, lineValue)) {
      value = lineValue;
      found = true;
    }
  }
  folder.clear();
  if (!found) return true;
  const std::string subject = std::string(kPicturesKey) + " in " + file;
  if (HasControlCharacter(value)) {
    why = ShotFailure(ShotProblem::kBadFolder, subject, "a path with a control character in it");
    return false;
  }
  const std::string homeVariable = kHomeVariable;
  // The variable must end there or be followed by '/': with home /home/u, "$HOME/Art" gives
  // /home/u/Art, while "$HOMES/Art" falls through and is refused as not absolute.
  if (value.compare(0, homeVariable.size(), homeVariable) == 0 &&
      (value.size() == homeVariable.size() || value[homeVariable.size()] == '/')) {
    folder = home + value.substr(homeVariable.size());
  } else if (!value.empty() && value[0] == '/') {
    folder = value;
  } else {
    why = ShotFailure(ShotProblem::kBadFolder, subject,
                      "a path that is not absolute: " + Quoted(value));
    return false;
  }
  // "$HOME/" names the home folder itself.
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return true;
}

bool LinuxPicturesFolder(const char* home, const char* configHome, const ReadUserDirs& read,
                         std::string& folder, ShotOutcome& why) {
  // Cleared first, so the caller finds an empty folder after any refusal.
  folder.clear();
  const std::string homeFolder = home != nullptr ? home : "";
  if (homeFolder.empty()) {
    why = ShotFailure(ShotProblem::kNoHome);
    return false;
  }
  // Comes before the absolute path check, whose reason quotes the value, so that no control
  // character reaches the words a person reads.
  if (HasControlCharacter(homeFolder)) {
    why = ShotFailure(ShotProblem::kBadHome, homeFolder, "holds a control character");
    return false;
  }
  if (homeFolder[0] != '/') {
    why = ShotFailure(ShotProblem::kBadHome, homeFolder,
                      "is not an absolute path (" + Quoted(homeFolder) + ")");
    return false;
  }
  // An empty configHome starts with its NUL and so falls back like an unset or relative one.
  const std::string config = configHome != nullptr && configHome[0] == '/'
                                 ? std::string(configHome)
                                 : homeFolder + "/.config";
  const std::string file = config + kUserDirsFile;
  std::string text;
  std::string detail;
  switch (read(file, text, detail)) {
    case UserDirsRead::kRead:
      if (!PicturesFolderFromUserDirs(text, homeFolder, file, folder, why)) return false;
      break;
    // No file is an ordinary case and leads to the default folder. A file that exists but cannot
    // be read stops the save, since it might name another folder.
    case UserDirsRead::kMissing:
      break;
    case UserDirsRead::kNotRegular:
      why = ShotFailure(ShotProblem::kBadUserDirs, file, "is not a regular file");
      return false;
    case UserDirsRead::kFailed:
      why = ShotFailure(ShotProblem::kBadUserDirs, file, WithDetail("cannot be read", detail));
      return false;
  }
  if (folder.empty()) folder = homeFolder + kDefaultPictures;
  return true;
}

}  // namespace plat
