// F12's saved pictures, one policy for every back end: the files' names, taken from the time
// of the key press, both or neither; the sizes that can be saved; the Linux desktop's
// pictures folder; and the words of every line and notice a person reads about a save. The
// back ends make the folder and write the files (shot_save.h runs the steps).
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

// The hidden name a file is written under in the same folder until it is whole:
// ".NAME.part".
std::string ShotPartName(const std::string& name);

// Attempts at a pair of free names before a save gives up.
constexpr int kShotAttempts = 1000;

// The largest output whose picture can be saved, on each side: the scale step's widest row,
// and as many rows (a PNG could hold more).
constexpr int kShotMaxSide = 16384;

// Bytes of user-dirs.dirs read at most; the desktop's tool writes well under a kilobyte.
constexpr std::size_t kUserDirsMaxBytes = 64 * 1024;

// How long a save may go on once the program ends before it is given up and its files taken
// away, in milliseconds.
constexpr int kShotExitLimitMs = 2000;

// What became of a save.
enum class ShotProblem {
  kNone,           // saved
  kNoFrame,        // nothing has been shown yet
  kBusy,           // the saves asked for before are still under way
  kTooLarge,       // subject: the output's size
  kNoHome,         // HOME is unset or empty
  kBadHome,        // subject: HOME's value; detail: what is wrong with it
  kBadUserDirs,    // subject: the user-dirs.dirs file; detail: why it is not read
  kBadFolder,      // subject: the user-dirs.dirs file; detail: what is wrong with its value
  kNoFolder,       // the system cannot name the pictures folder; subject, detail as it says
  kFolderNotMade,  // subject: the folder
  kNotWritten,     // subject: the file
  kDiskFull,       // subject: the file
  kNamesTaken,     // subject: the folder
  kCompressor,     // detail: zlib's code
  kStopped,        // the program ended before the files were whole
  kNoThread,       // detail: the system's words
};

struct ShotOutcome {
  ShotProblem problem = ShotProblem::kNone;
  std::string subject;  // the file, folder or value the problem is about
  std::string detail;   // the system's own words for it (errno's, GetLastError's, zlib's)
  std::string frame;    // saved: the two files' full paths
  std::string shown;
};

// An outcome of a problem, for the callers that make one.
ShotOutcome ShotFailure(ShotProblem problem, const std::string& subject = std::string(),
                        const std::string& detail = std::string());

// Why the picture was not saved, in words a person can act on; empty when it was.
std::string ShotReason(const ShotOutcome& outcome);

// The one line a save writes: "ffxdemo: saved the picture as FRAME and SHOWN" on standard
// output, or "ffxdemo: the picture was not saved: REASON" on standard error. No line end.
std::string ShotLine(const ShotOutcome& outcome);

// Whether an output of this size can be saved; kTooLarge where it cannot, refused at the key
// press before anything is allocated for it.
ShotOutcome ShotSizeCheck(int outputWidth, int outputHeight);

// The text of the notice shown over the picture after F12 (notice.h draws it), and of the
// page's too: "Picture saved: NAME" with the frame file's name, or "Picture not saved:
// REASON".
std::string ShotNoticeText(const ShotOutcome& outcome);

// How a user-dirs.dirs file was read.
enum class UserDirsRead {
  kRead,        // `text` holds at most kUserDirsMaxBytes of it
  kMissing,     // there is none
  kNotRegular,  // a folder, a pipe, a device: not read
  kFailed,      // it could not be read; `detail` says why
};
using ReadUserDirs =
    std::function<UserDirsRead(const std::string& path, std::string& text, std::string& detail)>;

// The pictures folder a user-dirs.dirs file names: its last XDG_PICTURES_DIR line's quoted
// value, "$HOME" at its start standing for `home`. False with `why` set where the value
// cannot be used (not absolute, a control character in it); true with an empty folder where
// no line sets it. `file` names the file in the reasons.
bool PicturesFolderFromUserDirs(const std::string& fileText, const std::string& home,
                                const std::string& file, std::string& folder, ShotOutcome& why);

// Where a Linux desktop keeps a user's pictures: the folder the user-dirs.dirs file names
// (in XDG_CONFIG_HOME, or in ~/.config where that is unset or not absolute), else
// ~/Pictures. `home` is HOME's value (null where unset). False with `why` set where there is
// no usable home folder or the file cannot be used.
bool LinuxPicturesFolder(const char* home, const char* configHome, const ReadUserDirs& read,
                         std::string& folder, ShotOutcome& why);

}  // namespace plat
