// A saved picture's files and where they go: their names, taken from the time of the key
// press, and the Linux desktop's pictures folder. Pure rules; the back ends make the folder
// and write the files.
#pragma once

#include <ctime>
#include <functional>
#include <string>

namespace plat {

// The two files of one picture: the frame as composed and as shown on the output.
struct ShotNames {
  std::string frame;  // ffxdemo-YYYYMMDD-HHMMSS.png
  std::string shown;  // ffxdemo-YYYYMMDD-HHMMSS-shown.png
};

// The names for a picture taken at local time `when`; attempt 1 is the plain name, attempt
// n > 1 puts "-n" after the time, for a second where a name is taken.
ShotNames ShotNamesAt(const std::tm& when, int attempt);

// How many attempts FreeShotNames makes before it gives up.
constexpr int kShotAttempts = 1000;

// The first names of ShotNamesAt whose two files are both free, as `taken` says of a file
// name; empty names when kShotAttempts are all taken.
ShotNames FreeShotNames(const std::tm& when, const std::function<bool(const std::string&)>& taken);

// The pictures folder a user-dirs.dirs file names: its XDG_PICTURES_DIR line's quoted
// value, "$HOME" at its start standing for `home`. Empty when no line sets it in the form
// that file uses ("$HOME/..." or an absolute path).
std::string PicturesFolderFromUserDirs(const std::string& fileText, const std::string& home);

// Where a Linux desktop keeps a user's pictures: the folder the user-dirs.dirs file names
// (in XDG_CONFIG_HOME, or in ~/.config where that is unset or not absolute), else
// ~/Pictures. `readFile` gives a file's text, false where it cannot be read. Empty when
// `home` is.
std::string LinuxPicturesFolder(
    const std::string& home, const char* configHome,
    const std::function<bool(const std::string&, std::string&)>& readFile);

}  // namespace plat
