// A saved picture's names and the Linux pictures folder.
#include "platform/kit/shot.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

std::tm At(int year, int month, int day, int hour, int minute, int second) {
  std::tm when{};
  when.tm_year = year - 1900;
  when.tm_mon = month - 1;
  when.tm_mday = day;
  when.tm_hour = hour;
  when.tm_min = minute;
  when.tm_sec = second;
  return when;
}

TEST(ShotNames, TimeInTheNameWithACounterWhereTaken) {
  const std::tm when = At(2024, 3, 7, 9, 5, 2);
  EXPECT_EQ(plat::ShotNamesAt(when, 1).frame, "ffxdemo-20240307-090502.png");
  EXPECT_EQ(plat::ShotNamesAt(when, 1).shown, "ffxdemo-20240307-090502-shown.png");
  EXPECT_EQ(plat::ShotNamesAt(when, 2).frame, "ffxdemo-20240307-090502-2.png");
  EXPECT_EQ(plat::ShotNamesAt(when, 2).shown, "ffxdemo-20240307-090502-2-shown.png");
  EXPECT_EQ(plat::ShotNamesAt(At(1999, 12, 31, 23, 59, 60), 1).frame,
            "ffxdemo-19991231-235960.png");

  struct Case {
    std::set<std::string> taken;
    std::string frame;
  };
  const Case cases[] = {
      {{}, "ffxdemo-20240307-090502.png"},
      {{"ffxdemo-20240307-090502.png"}, "ffxdemo-20240307-090502-2.png"},
      // Either file of a pair takes the pair.
      {{"ffxdemo-20240307-090502-shown.png"}, "ffxdemo-20240307-090502-2.png"},
      {{"ffxdemo-20240307-090502.png", "ffxdemo-20240307-090502-2-shown.png"},
       "ffxdemo-20240307-090502-3.png"},
      // Another second's names take nothing.
      {{"ffxdemo-20240307-090501.png"}, "ffxdemo-20240307-090502.png"},
  };
  for (const Case& c : cases) {
    const plat::ShotNames names =
        plat::FreeShotNames(when, [&](const std::string& name) { return c.taken.count(name) > 0; });
    EXPECT_EQ(names.frame, c.frame);
    EXPECT_EQ(names.shown, c.frame.substr(0, c.frame.size() - 4) + "-shown.png");
  }
  // Every name taken: none given.
  EXPECT_EQ(plat::FreeShotNames(when, [](const std::string&) { return true; }).frame, "");
}

struct FolderCase {
  const char* what;
  std::string userDirs;
  std::string folder;
};

TEST(PicturesFolderFromUserDirs, ReadsTheLineAsTheFileWritesIt) {
  const std::string home = "/home/ana";
  const FolderCase cases[] = {
      {"as written by the desktop's tool",
       "# This file is written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_VIDEOS_DIR=\"$HOME/Videos\"\n",
       "/home/ana/Bilder"},
      {"an absolute path", "XDG_PICTURES_DIR=\"/data/photos\"\n", "/data/photos"},
      {"spaces before the key, none at the end", "  XDG_PICTURES_DIR=\"$HOME/My Pictures\"",
       "/home/ana/My Pictures"},
      {"an escaped quote", "XDG_PICTURES_DIR=\"$HOME/say \\\"cheese\\\"\"\n",
       "/home/ana/say \"cheese\""},
      {"the home folder itself", "XDG_PICTURES_DIR=\"$HOME/\"\n", "/home/ana"},
      {"the last line counts", "XDG_PICTURES_DIR=\"$HOME/One\"\nXDG_PICTURES_DIR=\"$HOME/Two\"\n",
       "/home/ana/Two"},
      {"no such line", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", ""},
      {"a relative path", "XDG_PICTURES_DIR=\"Pictures\"\n", ""},
      {"another variable", "XDG_PICTURES_DIR=\"$HOMEDIR/Pictures\"\n", ""},
      {"no quotes", "XDG_PICTURES_DIR=$HOME/Pictures\n", ""},
      {"no closing quote", "XDG_PICTURES_DIR=\"$HOME/Pictures\n", ""},
      {"commented out", "# XDG_PICTURES_DIR=\"$HOME/Old\"\n", ""},
      {"a longer key", "XDG_PICTURES_DIRS=\"$HOME/Pictures\"\n", ""},
      {"empty file", "", ""},
  };
  for (const FolderCase& c : cases) {
    EXPECT_EQ(plat::PicturesFolderFromUserDirs(c.userDirs, home), c.folder) << c.what;
  }
  EXPECT_EQ(plat::PicturesFolderFromUserDirs("XDG_PICTURES_DIR=\"$HOME/P\"\n", ""), "");
}

TEST(LinuxPicturesFolder, TheUserDirsFileElsePicturesInTheHomeFolder) {
  std::map<std::string, std::string> files;
  std::string lastRead;
  const auto read = [&](const std::string& path, std::string& text) {
    lastRead = path;
    const auto found = files.find(path);
    if (found == files.end()) return false;
    text = found->second;
    return true;
  };
  // No file: ~/Pictures; the file looked for in ~/.config.
  EXPECT_EQ(plat::LinuxPicturesFolder("/home/ana", nullptr, read), "/home/ana/Pictures");
  EXPECT_EQ(lastRead, "/home/ana/.config/user-dirs.dirs");
  // XDG_CONFIG_HOME when absolute; a relative one is ignored, as the desktop's tools do.
  files["/cfg/user-dirs.dirs"] = "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n";
  EXPECT_EQ(plat::LinuxPicturesFolder("/home/ana", "/cfg", read), "/home/ana/Fotos");
  EXPECT_EQ(plat::LinuxPicturesFolder("/home/ana", "cfg", read), "/home/ana/Pictures");
  EXPECT_EQ(lastRead, "/home/ana/.config/user-dirs.dirs");
  // A file that names no pictures folder.
  files["/home/ana/.config/user-dirs.dirs"] = "XDG_MUSIC_DIR=\"$HOME/Music\"\n";
  EXPECT_EQ(plat::LinuxPicturesFolder("/home/ana", "", read), "/home/ana/Pictures");
  // No home folder: none.
  EXPECT_EQ(plat::LinuxPicturesFolder("", "/cfg", read), "");
}

}  // namespace
