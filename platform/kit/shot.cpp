#include "platform/kit/shot.h"

#include <cstdio>

namespace plat {
namespace {

constexpr char kPicturesKey[] = "XDG_PICTURES_DIR";
constexpr char kHomeVariable[] = "$HOME";
constexpr char kUserDirsFile[] = "/user-dirs.dirs";
constexpr char kDefaultPictures[] = "/Pictures";

// The value of a `KEY="value"` line, its backslash escapes undone; false for another line.
bool QuotedValue(const std::string& line, const std::string& key, std::string& value) {
  std::size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line.compare(at, key.size(), key) != 0) return false;
  at += key.size();
  if (line.compare(at, 2, "=\"") != 0) return false;
  value.clear();
  for (at += 2; at < line.size(); ++at) {
    const char c = line[at];
    if (c == '"') return true;
    if (c == '\\' && at + 1 < line.size()) {
      value += line[++at];
    } else {
      value += c;
    }
  }
  return false;  // no closing quote
}

}  // namespace

ShotNames ShotNamesAt(const std::tm& when, int attempt) {
  char stem[64];
  std::snprintf(stem, sizeof stem, "ffxdemo-%04d%02d%02d-%02d%02d%02d", when.tm_year + 1900,
                when.tm_mon + 1, when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec);
  std::string base = stem;
  if (attempt > 1) base += "-" + std::to_string(attempt);
  return ShotNames{base + ".png", base + "-shown.png"};
}

ShotNames FreeShotNames(const std::tm& when, const std::function<bool(const std::string&)>& taken) {
  for (int attempt = 1; attempt <= kShotAttempts; ++attempt) {
    ShotNames names = ShotNamesAt(when, attempt);
    if (!taken(names.frame) && !taken(names.shown)) return names;
  }
  return ShotNames{};
}

std::string PicturesFolderFromUserDirs(const std::string& fileText, const std::string& home) {
  std::string folder;
  std::size_t start = 0;
  while (start < fileText.size()) {
    std::size_t end = fileText.find('\n', start);
    if (end == std::string::npos) end = fileText.size();
    const std::string line = fileText.substr(start, end - start);
    start = end + 1;
    std::string value;
    if (!QuotedValue(line, kPicturesKey, value)) continue;
    const std::string homeVariable = kHomeVariable;
    if (value.compare(0, homeVariable.size(), homeVariable) == 0 &&
        (value.size() == homeVariable.size() || value[homeVariable.size()] == '/')) {
      if (home.empty()) continue;
      folder = home + value.substr(homeVariable.size());
    } else if (!value.empty() && value[0] == '/') {
      folder = value;
    }
  }
  // "$HOME/" names the home folder itself.
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string LinuxPicturesFolder(
    const std::string& home, const char* configHome,
    const std::function<bool(const std::string&, std::string&)>& readFile) {
  if (home.empty()) return std::string();
  const std::string config =
      configHome != nullptr && configHome[0] == '/' ? std::string(configHome) : home + "/.config";
  std::string text;
  if (readFile(config + kUserDirsFile, text)) {
    const std::string folder = PicturesFolderFromUserDirs(text, home);
    if (!folder.empty()) return folder;
  }
  return home + kDefaultPictures;
}

}  // namespace plat
