// A saved picture's names, the sizes that can be saved, the words a person reads, and the
// Linux pictures folder with the values it refuses.
#include "platform/kit/shot.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using plat::ShotProblem;

// Takes calendar numbers and shifts them to what std::tm holds: 2024 becomes 124 and March becomes
// 2. Nothing is checked or normalised, so a second of 60 goes through as it is. The fields not set
// stay zero.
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

TEST(ShotNames, TimeInTheNameWithACounterWhereTakenAndAHiddenNameWhileWritten) {
  const std::tm when = At(2024, 3, 7, 9, 5, 2);
  // Month, day, hour, minute and second are single digits here, so this also pins the zero padding
  // to two places.
  EXPECT_EQ(plat::ShotNamesAt(when, 1).frame, "ffxdemo-20240307-090502.png");
  EXPECT_EQ(plat::ShotNamesAt(when, 1).shown, "ffxdemo-20240307-090502-shown.png");
  // The first attempt has no counter. From the second on it stands after the time and before
  // "-shown", so both files of a pair carry the same number.
  EXPECT_EQ(plat::ShotNamesAt(when, 2).frame, "ffxdemo-20240307-090502-2.png");
  EXPECT_EQ(plat::ShotNamesAt(when, 2).shown, "ffxdemo-20240307-090502-2-shown.png");
  // Second 60 is a leap second, which std::tm allows; it must be printed as it is, not carried
  // into the next minute or year.
  EXPECT_EQ(plat::ShotNamesAt(At(1999, 12, 31, 23, 59, 60), 1).frame,
            "ffxdemo-19991231-235960.png");
  // The leading dot hides the file on Linux while it is being written, and ".part" marks it as
  // unfinished. The final name stays whole inside.
  EXPECT_EQ(plat::ShotPartName("ffxdemo-20240307-090502.png"), ".ffxdemo-20240307-090502.png.part");
}

TEST(ShotSizeCheck, RefusesOutputsNoPictureCanBeSavedAt) {
  const struct {
    int width, height;
    ShotProblem problem;
  } cases[] = {
      {320, 240, ShotProblem::kNone},
      {plat::kShotMaxSide, plat::kShotMaxSide, ShotProblem::kNone},
      {plat::kShotMaxSide + 1, 240, ShotProblem::kTooLarge},
      {320, plat::kShotMaxSide + 1, ShotProblem::kTooLarge},
      {30000, 30000, ShotProblem::kTooLarge},
      {0, 240, ShotProblem::kNoFrame},
      {320, -1, ShotProblem::kNoFrame},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plat::ShotSizeCheck(c.width, c.height).problem, c.problem)
        << c.width << " x " << c.height;
  }
  // The limit is written out in the wanted text, so changing kShotMaxSide from 16384 fails here
  // and the text must be changed with it.
  EXPECT_EQ(plat::ShotLine(plat::ShotSizeCheck(30000, 30000)),
            "ffxdemo: the picture was not saved: the output is 30000 x 30000 pixels, larger "
            "than the 16384 x 16384 a picture can be saved at");
}

// Every line a person reads about a save, written once here for every back end.
TEST(ShotLine, NamesTheFilesOrSaysWhyNotWithTheSystemsWords) {
  // Left at its default problem, which must therefore mean success: both texts below are the ones
  // for a saved picture.
  plat::ShotOutcome saved;
  saved.frame = "/home/ana/Pictures/ffxdemo-20240307-090502.png";
  saved.shown = "/home/ana/Pictures/ffxdemo-20240307-090502-shown.png";
  EXPECT_EQ(plat::ShotLine(saved),
            "ffxdemo: saved the picture as /home/ana/Pictures/ffxdemo-20240307-090502.png and "
            "/home/ana/Pictures/ffxdemo-20240307-090502-shown.png");
  // The line gives both full paths, the notice only the frame's file name, without its folder and
  // without the shown picture.
  EXPECT_EQ(plat::ShotNoticeText(saved), "Picture saved: ffxdemo-20240307-090502.png");
  // The folder must be cut off at a backslash too, so the same notice is wanted for a Windows
  // path.
  saved.frame = "C:\\Users\\ana\\Pictures\\ffxdemo-20240307-090502.png";
  EXPECT_EQ(plat::ShotNoticeText(saved), "Picture saved: ffxdemo-20240307-090502.png");

  // ShotFailure takes the problem, then the path, then the system's words. Problems that have no
  // path or no words leave them out, and their reason must not end in a loose colon.
  const struct {
    plat::ShotOutcome outcome;
    const char* reason;
  } cases[] = {
      {plat::ShotFailure(ShotProblem::kFolderNotMade, "/p", "Not a directory"),
       "cannot make the folder /p: Not a directory"},
      {plat::ShotFailure(ShotProblem::kNotWritten, "/p/.a.png.part", "Permission denied"),
       "cannot write /p/.a.png.part: Permission denied"},
      {plat::ShotFailure(ShotProblem::kDiskFull, "/p/.a.png.part", "No space left on device"),
       "the disk is full: cannot write /p/.a.png.part: No space left on device"},
      {plat::ShotFailure(ShotProblem::kNamesTaken, "/p"),
       "every name for a picture of this second is taken in /p"},
      {plat::ShotFailure(ShotProblem::kCompressor, "", "zlib error -4"),
       "the compressor failed: zlib error -4"},
      {plat::ShotFailure(ShotProblem::kBusy),
       "the pictures asked for before it are still being saved"},
      {plat::ShotFailure(ShotProblem::kStopped), "the demo ended before its files were written"},
      {plat::ShotFailure(ShotProblem::kNoFrame), "no frame has been shown yet"},
      {plat::ShotFailure(ShotProblem::kNoFolder, "C:\\P", "Access denied"),
       "cannot find or make your Pictures folder C:\\P: Access denied"},
      {plat::ShotFailure(ShotProblem::kNoThread, "", "Not enough memory"),
       "its thread could not be made: Not enough memory"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plat::ShotReason(c.outcome), c.reason);
    // One reason serves both texts and only the words before it differ, so each case pins the
    // reason once.
    EXPECT_EQ(plat::ShotLine(c.outcome),
              std::string("ffxdemo: the picture was not saved: ") + c.reason);
    EXPECT_EQ(plat::ShotNoticeText(c.outcome), std::string("Picture not saved: ") + c.reason);
  }
}

struct FolderCase {
  const char* what;
  // A std::string and not a char pointer, because one case holds a NUL in the middle. That case
  // gives its length: 18 characters up to and with the opening quote, 7 for "$HOME/a", then the
  // NUL, "b", the closing quote and the newline make 29.
  std::string userDirs;
  std::string folder;  // empty: no line sets it
  // True with an empty folder means that no line sets one, and the caller may fall back; false
  // means that the line which counts holds a path that cannot be used. "$HOMEDIR/Pictures" is such
  // a path, since $HOME must end where its name does.
  bool usable;
};

TEST(PicturesFolderFromUserDirs, ReadsTheLineAsTheFileWritesItAndRefusesWhatCannotBeUsed) {
  const FolderCase cases[] = {
      {"as written by the desktop's tool",
       "# This file is written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_VIDEOS_DIR=\"$HOME/Videos\"\n",
       "/home/ana/Bilder", true},
      {"an absolute path", "XDG_PICTURES_DIR=\"/data/photos\"\n", "/data/photos", true},
      {"spaces before the key, none at the end", "  XDG_PICTURES_DIR=\"$HOME/My Pictures\"",
       "/home/ana/My Pictures", true},
      {"an escaped quote", "XDG_PICTURES_DIR=\"$HOME/say \\\"cheese\\\"\"\n",
       "/home/ana/say \"cheese\"", true},
      {"the home folder itself", "XDG_PICTURES_DIR=\"$HOME/\"\n", "/home/ana", true},
      {"the last line counts", "XDG_PICTURES_DIR=\"$HOME/One\"\nXDG_PICTURES_DIR=\"$HOME/Two\"\n",
       "/home/ana/Two", true},
      {"no such line", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", "", true},
      {"no quotes", "XDG_PICTURES_DIR=$HOME/Pictures\n", "", true},
      {"no closing quote", "XDG_PICTURES_DIR=\"$HOME/Pictures\n", "", true},
      {"commented out", "# XDG_PICTURES_DIR=\"$HOME/Old\"\n", "", true},
      {"a longer key", "XDG_PICTURES_DIRS=\"$HOME/Pictures\"\n", "", true},
      {"empty file", "", "", true},
      {"a relative path", "XDG_PICTURES_DIR=\"Pictures\"\n", "", false},
      {"another variable", "XDG_PICTURES_DIR=\"$HOMEDIR/Pictures\"\n", "", false},
      {"a NUL", std::string("XDG_PICTURES_DIR=\"$HOME/a\0b\"\n", 29), "", false},
      {"a tab", "XDG_PICTURES_DIR=\"$HOME/a\tb\"\n", "", false},
      {"a later bad line over a good one",
       "XDG_PICTURES_DIR=\"$HOME/One\"\nXDG_PICTURES_DIR=\"One\"\n", "", false},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Filled beforehand, so the cases that want an empty folder show that the function clears it
    // and does not merely leave it alone.
    std::string folder = "left over";
    plat::ShotOutcome why;
    EXPECT_EQ(
        plat::PicturesFolderFromUserDirs(c.userDirs, "/home/ana", "/c/user-dirs.dirs", folder, why),
        c.usable);
    // On a refusal only the reason is checked; what `folder` then holds is not pinned here.
    if (c.usable) {
      EXPECT_EQ(folder, c.folder);
    } else {
      EXPECT_EQ(why.problem, ShotProblem::kBadFolder);
      // Position 0 means that the reason starts with these words. The rest differs with what is
      // wrong with the path and is checked in full below.
      EXPECT_EQ(plat::ShotReason(why).find("XDG_PICTURES_DIR in /c/user-dirs.dirs names a path "),
                0u)
          << plat::ShotReason(why);
    }
  }
  std::string folder;
  plat::ShotOutcome why;
  ASSERT_FALSE(plat::PicturesFolderFromUserDirs("XDG_PICTURES_DIR=\"Pictures\"\n", "/h", "/c/u",
                                                folder, why));
  EXPECT_EQ(plat::ShotReason(why),
            "XDG_PICTURES_DIR in /c/u names a path that is not absolute: \"Pictures\"");
  // The length again keeps the NUL: 18 characters up to the opening quote, "/a", the NUL and the
  // closing quote make 22.
  ASSERT_FALSE(plat::PicturesFolderFromUserDirs(std::string("XDG_PICTURES_DIR=\"/a\0\"", 22), "/h",
                                                "/c/u", folder, why));
  // Unlike a relative path, one with a control character is not repeated in the message.
  EXPECT_EQ(plat::ShotReason(why),
            "XDG_PICTURES_DIR in /c/u names a path with a control character in it");
}

TEST(LinuxPicturesFolder, TheUserDirsFileElsePicturesInTheHomeFolder) {
  struct File {
    plat::UserDirsRead read;
    std::string text;
  };
  // Stands in for the disk and fills up as the test goes on, so the order of the checks matters:
  // early ones rely on the file under ~/.config not being there yet.
  std::map<std::string, File> files;
  std::string lastRead;
  const plat::ReadUserDirs read = [&](const std::string& path, std::string& text,
                                      std::string& detail) {
    // Noted before the lookup, so a file that is missing still shows where it was looked for.
    lastRead = path;
    const auto found = files.find(path);
    if (found == files.end()) return plat::UserDirsRead::kMissing;
    text = found->second.text;
    // Set for every file found, even one that reads well; only the kFailed case below may show
    // these words.
    detail = "Permission denied";
    return found->second.read;
  };
  // Folds the folder or the refusal into one string, with a new folder and outcome for each call,
  // so one comparison checks either result.
  const auto folderOf = [&](const char* home, const char* config) {
    std::string folder;
    plat::ShotOutcome why;
    return plat::LinuxPicturesFolder(home, config, read, folder, why)
               ? folder
               : "refused: " + plat::ShotReason(why);
  };
  // No file: ~/Pictures; the file looked for in ~/.config.
  EXPECT_EQ(folderOf("/home/ana", nullptr), "/home/ana/Pictures");
  EXPECT_EQ(lastRead, "/home/ana/.config/user-dirs.dirs");
  // XDG_CONFIG_HOME when absolute; a relative one is ignored, as the desktop's tools do.
  files["/cfg/user-dirs.dirs"] = {plat::UserDirsRead::kRead, "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n"};
  // $HOME in the file becomes the home folder that was passed in, not the environment's.
  EXPECT_EQ(folderOf("/home/ana", "/cfg"), "/home/ana/Fotos");
  // The file under "/cfg" would have given Fotos. The result is Pictures because the relative
  // "cfg" sends the search to ~/.config, where there is no file yet; the path checked next
  // confirms it.
  EXPECT_EQ(folderOf("/home/ana", "cfg"), "/home/ana/Pictures");
  EXPECT_EQ(lastRead, "/home/ana/.config/user-dirs.dirs");
  // A file that names no pictures folder.
  files["/home/ana/.config/user-dirs.dirs"] = {plat::UserDirsRead::kRead,
                                               "XDG_MUSIC_DIR=\"$HOME/Music\"\n"};
  // An empty setting counts as not set, so the file just added under ~/.config is read. It has no
  // pictures line, which leads to the default and not to a refusal.
  EXPECT_EQ(folderOf("/home/ana", ""), "/home/ana/Pictures");
  // A file that is not one, or cannot be read, is refused, never passed over.
  files["/pipe/user-dirs.dirs"] = {plat::UserDirsRead::kNotRegular, ""};
  // Falling back to ~/Pictures here would hide that the user's own setting could not be read.
  EXPECT_EQ(folderOf("/home/ana", "/pipe"),
            "refused: /pipe/user-dirs.dirs is not a regular file, so it cannot say where the "
            "pictures folder is");
  files["/locked/user-dirs.dirs"] = {plat::UserDirsRead::kFailed, ""};
  EXPECT_EQ(folderOf("/home/ana", "/locked"),
            "refused: /locked/user-dirs.dirs cannot be read: Permission denied, so it cannot say "
            "where the pictures folder is");
  // No home folder, or one that is not a path from the root.
  lastRead.clear();
  // "/cfg" holds a good file from above, so these refusals come from the home folder alone. Not
  // set and empty give the same words.
  EXPECT_EQ(folderOf(nullptr, "/cfg"),
            "refused: HOME is not set, so there is no pictures folder to save it in");
  EXPECT_EQ(folderOf("", "/cfg"),
            "refused: HOME is not set, so there is no pictures folder to save it in");
  EXPECT_EQ(folderOf("home/ana", "/cfg"),
            "refused: HOME is not an absolute path (\"home/ana\"), so there is no pictures folder "
            "to save it in");
  // The value is left out of this message, while the relative one before it is quoted.
  EXPECT_EQ(folderOf("/home/a\tna", "/cfg"),
            "refused: HOME holds a control character, so there is no pictures folder to save it "
            "in");
  // The home folder must be checked before any file is read: the path was cleared above, and one
  // read in the four calls since would have set it.
  EXPECT_EQ(lastRead, "") << "read a file without a home folder to stand for";
}

}  // namespace
