// The steps of one F12 save, the same on every platform: both pictures written by the one
// PNG writer under hidden names in the pictures folder, then given their names where no file
// has them, both or neither; the shown picture made a row at a time by the scale step, so
// that an output of any size that can be saved needs a few rows of memory. The platform
// gives the file calls (ShotFiles) and runs the thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "platform/kit/png_write.h"
#include "platform/kit/present.h"
#include "platform/kit/scale.h"
#include "platform/kit/shot.h"

namespace plat {

// One picture to save.
struct ShotPicture {
  ScaleSource frame;    // the frame as composed
  int outputWidth = 0;  // the output it was shown on
  int outputHeight = 0;
  Presentation presentation;  // how it was shown there
  std::tm when{};             // the local time of the key press, for the names
};

// How one of the platform's file calls went.
enum class FileResult {
  kDone,
  kTaken,  // a file has that name already
  kFull,   // the disk (or a quota, or a limit on a file's size) is full
  kFailed,
};

// A platform's files, as a save uses them. Each call says why it failed in `detail`, in the
// system's own words.
class ShotFiles {
 public:
  virtual ~ShotFiles() = default;
  // Makes the folder and any above it that are missing.
  virtual FileResult MakeFolder(const std::string& folder, std::string& detail) = 0;
  // Opens a new file for writing as `slot` (0 or 1), never one that is there already.
  virtual FileResult Create(int slot, const std::string& path, std::string& detail) = 0;
  virtual FileResult Write(int slot, const std::uint8_t* bytes, std::size_t count,
                           std::string& detail) = 0;
  // Closes the file of a slot; every byte written is on its way to the disk.
  virtual FileResult Close(int slot, std::string& detail) = 0;
  // Gives the file at `from` the name `to`, never over a file that has it.
  virtual FileResult Rename(const std::string& from, const std::string& to,
                            std::string& detail) = 0;
  virtual void Remove(const std::string& path) = 0;
  // What stands between a folder and a file's name: '/' or '\\'.
  virtual char Separator() const = 0;
};

// The memory a save works in, made once before any save and used for each: the writer's rows
// and compressor, and the scale step's rows, room made for the widest output that can be
// saved.
struct ShotWork {
  ShotWork();
  PngWriter writer;
  ScaleScratch scratch;
};

// Asked between rows: true gives the save up, its files taken away.
using ShotStop = PngStop;

// Saves the picture into `folder` (made where missing) and says how it went. On any failure
// no file of it is left, hidden or not.
ShotOutcome SaveShotFiles(const ShotPicture& picture, const std::string& folder, ShotFiles& files,
                          ShotWork& work, const ShotStop& stop = nullptr);

}  // namespace plat
