// The steps of a save over files kept in memory: both pictures under their names or neither,
// never over a file that is there, nothing hidden left behind whatever step fails, and the
// outputs it refuses before it touches a file.
#include "platform/kit/shot_save.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "png/pngio.h"

namespace {

using plat::FileResult;
using plat::ShotProblem;

// A folder in memory, with a fault where a case asks for one: the call on a path that
// holds `fault.path` answers `fault.result`.
struct Fault {
  // No caller passes kNone to Faulted, so a default Fault never fires and MemoryFiles works
  // without failures.
  enum Call { kNone, kFolder, kCreate, kWrite, kClose, kRename } call = kNone;
  // Matched as a substring, so a case can pick one file of the pair: "0502.png" is in the frame's
  // name but not in the shown picture's, where "-shown" stands between "0502" and ".png". For a
  // rename it is matched against the new name.
  std::string path;
  // A case that gives only a call and a path gets a plain failure; those about a full disk set
  // kFull, which must come out as another ShotProblem.
  FileResult result = FileResult::kFailed;
};

// The map is the whole disk: a file exists exactly while its path is a key, so a test sees every
// leftover through Names, hidden ones too. Taken names are reported as kTaken, which lets the
// tests see that nothing is replaced.
class MemoryFiles final : public plat::ShotFiles {
 public:
  explicit MemoryFiles(Fault fault = {}) : fault_(std::move(fault)) {}

  std::map<std::string, std::vector<std::uint8_t>> files;  // by full path
  // Failed calls and removals count as well, so zero means that the save did not touch the files
  // at all. Separator is not counted, as it only answers a question.
  int calls = 0;                                           // of any kind

  // Nothing is stored for a folder, since files are keyed by full path; making the same folder
  // twice succeeds both times.
  FileResult MakeFolder(const std::string& folder, std::string& detail) override {
    ++calls;
    return Faulted(Fault::kFolder, folder, detail);
  }
  FileResult Create(int slot, const std::string& path, std::string& detail) override {
    ++calls;
    // Checked before the fault and before the slot is set, so a taken path keeps its bytes and the
    // slot stays as it was.
    if (files.count(path) > 0) return FileResult::kTaken;
    // The fault fires before the entry is made, so a failed create leaves no file that would need
    // removing.
    if (Faulted(Fault::kCreate, path, detail) != FileResult::kDone) return fault_.result;
    // The subscript adds an empty file. It exists from here on, so a save that fails before its
    // first write still has something to remove.
    files[path];
    open_[slot] = path;
    return FileResult::kDone;
  }
  FileResult Write(int slot, const std::uint8_t* bytes, std::size_t count,
                   std::string& detail) override {
    ++calls;
    // The fault looks at the path Create stored for the slot. A write that fails adds none of its
    // bytes.
    if (Faulted(Fault::kWrite, open_[slot], detail) != FileResult::kDone) return fault_.result;
    std::vector<std::uint8_t>& file = files[open_[slot]];
    // Appended, so pieces written to one slot end up in the order of the calls, while the two
    // slots may be written in turns.
    file.insert(file.end(), bytes, bytes + count);
    return FileResult::kDone;
  }
  FileResult Close(int slot, std::string& detail) override {
    ++calls;
    // Copied before the slot is cleared, because the fault check below still needs the path.
    const std::string path = open_[slot];
    open_[slot].clear();
    // A slot that is not open closes with success. As the slot is cleared even when the close
    // fails, a second close during cleanup meets no second fault.
    return path.empty() ? FileResult::kDone : Faulted(Fault::kClose, path, detail);
  }
  FileResult Rename(const std::string& from, const std::string& to, std::string& detail) override {
    ++calls;
    // A rename onto an existing file is refused, not done over it; the source keeps its hidden
    // name.
    if (files.count(to) > 0) return FileResult::kTaken;
    if (Faulted(Fault::kRename, to, detail) != FileResult::kDone) return fault_.result;
    // at() throws where the source does not exist, so renaming a file that was never created, or
    // was already removed, fails the test instead of making an empty file.
    files[to] = files.at(from);
    files.erase(from);
    return FileResult::kDone;
  }
  // Gives no result and takes no fault, so cleanup cannot be made to fail here. Removing a path
  // that is not there changes nothing.
  void Remove(const std::string& path) override {
    ++calls;
    files.erase(path);
  }
  char Separator() const override { return '/'; }

  // The names in the folder, in order.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    // Order is the map's, by bytes: '-' sorts before '.', so "...-090502-shown.png" comes before
    // "...-090502.png", and a hidden name with its leading dot comes before both.
    for (const auto& entry : files) names.push_back(entry.first.substr(entry.first.rfind('/') + 1));
    return names;
  }

 private:
  FileResult Faulted(Fault::Call call, const std::string& path, std::string& detail) {
    // Both the kind of call and the path must match; otherwise `detail` is left alone.
    if (fault_.call != call || path.find(fault_.path) == std::string::npos)
      return FileResult::kDone;
    detail = "the fault";
    return fault_.result;
  }

  Fault fault_;
  // Empty means that the slot has no open file. Slots must be 0 or 1, as nothing checks the index.
  std::string open_[2];  // the path of each slot's open file
};

// A 32 x 24 frame whose pixels differ from their neighbours.
struct Frame {
  std::vector<std::uint32_t> pixels;
  Frame() : pixels(32 * 24) {
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      // Pixel 1 is 0x010203 and pixel 32, below the first, is 0x204060. From pixel 256 on the
      // product reaches the top byte (0x01020300), so the mask clears it: the tests compare whole
      // words with what is decoded from the PNG.
      pixels[i] = static_cast<std::uint32_t>(i * 0x010203u) & 0x00FFFFFFu;
    }
  }
};

// The picture points into `frame` and does not copy it, so the frame must outlive every save made
// from it. The pitch is in bytes, four a pixel.
plat::ShotPicture Picture(const Frame& frame, int outputWidth = 100, int outputHeight = 50) {
  plat::ShotPicture picture;
  picture.frame = {reinterpret_cast<const std::uint8_t*>(frame.pixels.data()), 32, 24, 32 * 4};
  picture.outputWidth = outputWidth;
  picture.outputHeight = outputHeight;
  picture.presentation = {plat::ScaleMode::kAspect, plat::Sampling::kSmooth};
  picture.when.tm_year = 2024 - 1900;
  // std::tm counts months from 0 and years from 1900, so 2 is March and the names below start with
  // 20240307.
  picture.when.tm_mon = 2;
  picture.when.tm_mday = 7;
  picture.when.tm_hour = 9;
  picture.when.tm_min = 5;
  picture.when.tm_sec = 2;
  return picture;
}

// Goes through a real file because the reader takes a path. The process id in the name keeps test
// programs running side by side from overwriting each other's file. If the file cannot be opened,
// the result is empty and both sizes keep their old values.
std::vector<std::uint32_t> Decode(const std::vector<std::uint8_t>& bytes, int& width, int& height) {
  const std::string path =
      std::string(FFX_TEST_WORK_DIR) + "/shot_save_test_" + std::to_string(getpid()) + ".png";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return {};
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  std::vector<std::uint32_t> pixels;
  std::string error;
  EXPECT_TRUE(PNG_ReadPixels(path, &pixels, &width, &height, &error)) << error;
  std::remove(path.c_str());
  return pixels;
}

// Both names follow from the time set in Picture; change them together.
constexpr char kFrame[] = "ffxdemo-20240307-090502.png";
constexpr char kShown[] = "ffxdemo-20240307-090502-shown.png";

TEST(SaveShotFiles, WritesTheFrameAndThePictureAsShownUnderTheirNames) {
  const Frame frame;
  MemoryFiles files;
  plat::ShotWork work;
  const plat::ShotOutcome outcome = plat::SaveShotFiles(Picture(frame), "/p", files, work);
  ASSERT_EQ(outcome.problem, ShotProblem::kNone) << plat::ShotReason(outcome);
  EXPECT_EQ(outcome.frame, std::string("/p/") + kFrame);
  EXPECT_EQ(outcome.shown, std::string("/p/") + kShown);
  // An exact list, so it also shows that no hidden file is left after a good save.
  EXPECT_EQ(files.Names(), (std::vector<std::string>{kShown, kFrame}));

  int width = 0;
  int height = 0;
  EXPECT_EQ(Decode(files.files[outcome.frame], width, height), frame.pixels);
  EXPECT_EQ(width, 32);
  EXPECT_EQ(height, 24);
  // The wanted picture comes from the same scale step, with the frame, output size and
  // presentation that Picture sets. This checks that the save writes what the step gives; the
  // step's own pixels are tested in scale_test.cpp.
  std::vector<std::uint32_t> want(100 * 50);
  plat::ScaleScratch scratch;
  ASSERT_TRUE(plat::ScaleToOutput(Picture(frame).frame,
                                  {reinterpret_cast<std::uint8_t*>(want.data()), 100, 50, 100 * 4},
                                  {plat::ScaleMode::kAspect, plat::Sampling::kSmooth}, scratch));
  EXPECT_EQ(Decode(files.files[outcome.shown], width, height), want);
  EXPECT_EQ(width, 100);
  EXPECT_EQ(height, 50);
}

// Names that are taken: a pair whose either file is there is passed over, and the file that
// was there stays as it was; a hidden name that is taken only moves the hidden files.
TEST(SaveShotFiles, ATakenNameGoesToTheNextPairAndReplacesNothing) {
  const struct {
    const char* what;
    std::vector<std::string> there;
    // The shown picture comes first and the frame second; the check of outcome.frame below reads
    // after[1].
    std::vector<std::string> after;  // besides what was there
  } cases[] = {
      {"the frame's name",
       {kFrame},
       {"ffxdemo-20240307-090502-2-shown.png", "ffxdemo-20240307-090502-2.png"}},
      {"the shown picture's name",
       {kShown},
       {"ffxdemo-20240307-090502-2-shown.png", "ffxdemo-20240307-090502-2.png"}},
      {"both of the first two pairs",
       {kFrame, "ffxdemo-20240307-090502-2-shown.png"},
       {"ffxdemo-20240307-090502-3-shown.png", "ffxdemo-20240307-090502-3.png"}},
      {"a hidden name", {".ffxdemo-20240307-090502-shown.png.part"}, {kShown, kFrame}},
  };
  const Frame frame;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFiles files;
    for (const std::string& name : c.there) files.files["/p/" + name] = {'k', 'e', 'p', 't'};
    plat::ShotWork work;
    const plat::ShotOutcome outcome = plat::SaveShotFiles(Picture(frame), "/p", files, work);
    ASSERT_EQ(outcome.problem, ShotProblem::kNone) << plat::ShotReason(outcome);
    std::vector<std::string> want = c.after;
    want.insert(want.end(), c.there.begin(), c.there.end());
    // Sorted because Names returns the map's order; both compare by bytes, so the lists line up.
    std::sort(want.begin(), want.end());
    EXPECT_EQ(files.Names(), want);
    EXPECT_EQ(outcome.frame, "/p/" + c.after[1]);
    for (const std::string& name : c.there) {
      EXPECT_EQ(files.files["/p/" + name], (std::vector<std::uint8_t>{'k', 'e', 'p', 't'}));
    }
  }
}

// A failure at any step leaves no file of the save, hidden or not, and says which file and
// why.
TEST(SaveShotFiles, AFailureAtAnyStepLeavesNeitherFile) {
  const struct {
    const char* what;
    // The path chooses which of the two files fails. Whichever file is renamed first, one of the
    // two rename cases fails after the other file already has its final name, so that one must be
    // taken away again too.
    Fault fault;
    ShotProblem problem;
    // Create, write and close failures name the hidden file, rename failures the final one, as
    // that is the path the failing call was about.
    const char* reason;
  } cases[] = {
      {"the folder",
       {Fault::kFolder, "/p"},
       ShotProblem::kFolderNotMade,
       "cannot make the folder /p: the fault"},
      {"the frame's file",
       {Fault::kCreate, ".ffxdemo-20240307-090502.png.part"},
       ShotProblem::kNotWritten,
       "cannot write /p/.ffxdemo-20240307-090502.png.part: the fault"},
      {"the shown picture's file",
       {Fault::kCreate, "shown"},
       ShotProblem::kNotWritten,
       "cannot write /p/.ffxdemo-20240307-090502-shown.png.part: the fault"},
      {"a full disk in the frame",
       {Fault::kWrite, "0502.png", FileResult::kFull},
       ShotProblem::kDiskFull,
       "the disk is full: cannot write /p/.ffxdemo-20240307-090502.png.part: the fault"},
      {"a full disk in the shown picture",
       {Fault::kWrite, "shown", FileResult::kFull},
       ShotProblem::kDiskFull,
       "the disk is full: cannot write /p/.ffxdemo-20240307-090502-shown.png.part: the fault"},
      {"the close",
       {Fault::kClose, "shown", FileResult::kFull},
       ShotProblem::kDiskFull,
       "the disk is full: cannot write /p/.ffxdemo-20240307-090502-shown.png.part: the fault"},
      {"the frame's name",
       {Fault::kRename, kFrame},
       ShotProblem::kNotWritten,
       "cannot write /p/ffxdemo-20240307-090502.png: the fault"},
      {"the shown picture's name",
       {Fault::kRename, kShown},
       ShotProblem::kNotWritten,
       "cannot write /p/ffxdemo-20240307-090502-shown.png: the fault"},
  };
  const Frame frame;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFiles files(c.fault);
    plat::ShotWork work;
    const plat::ShotOutcome outcome = plat::SaveShotFiles(Picture(frame), "/p", files, work);
    EXPECT_EQ(outcome.problem, c.problem);
    EXPECT_EQ(plat::ShotReason(outcome), c.reason);
    EXPECT_EQ(files.Names(), std::vector<std::string>{});
  }
}

TEST(SaveShotFiles, EveryNameTakenIsOneReasonAndTakesNothing) {
  const Frame frame;
  MemoryFiles files;
  // Attempts count from 1, the name without a counter, up to and including kShotAttempts. Taking
  // only the shown name is enough, since a pair is passed over when either of its files is there.
  for (int attempt = 1; attempt <= plat::kShotAttempts; ++attempt) {
    files.files["/p/" + plat::ShotNamesAt(Picture(frame).when, attempt).shown] = {};
  }
  plat::ShotWork work;
  const plat::ShotOutcome outcome = plat::SaveShotFiles(Picture(frame), "/p", files, work);
  EXPECT_EQ(plat::ShotReason(outcome), "every name for a picture of this second is taken in /p");
  // The count is unchanged, so the save left nothing of its own beside the taken names.
  EXPECT_EQ(files.files.size(), static_cast<std::size_t>(plat::kShotAttempts));
}

// An output no picture can be saved at, or no frame, is refused before any file is touched;
// a stop partway gives the save up and takes its files away.
TEST(SaveShotFiles, RefusesBeforeAnyFileAndStopsWhenAsked) {
  const Frame frame;
  // Shared by the refusals, the stopped save and the last good one, so state left behind by any of
  // them would show in the next.
  plat::ShotWork work;
  const struct {
    plat::ShotPicture picture;
    ShotProblem problem;
  } refused[] = {
      {Picture(frame, 30000, 30000), ShotProblem::kTooLarge},
      {Picture(frame, plat::kShotMaxSide + 1, 10), ShotProblem::kTooLarge},
      {Picture(frame, 0, 10), ShotProblem::kNoFrame},
  };
  for (const auto& r : refused) {
    // New files for each case, so that the count of calls starts at zero.
    MemoryFiles files;
    EXPECT_EQ(plat::SaveShotFiles(r.picture, "/p", files, work).problem, r.problem);
    EXPECT_EQ(files.calls, 0);
  }
  plat::ShotPicture none = Picture(frame);
  none.frame.pixels = nullptr;
  MemoryFiles files;
  EXPECT_EQ(plat::SaveShotFiles(none, "/p", files, work).problem, ShotProblem::kNoFrame);
  EXPECT_EQ(files.calls, 0);

  // The callback answers false 40 times and true from the 41st call on, so the save is stopped
  // after it has begun, unlike the refusals above.
  int rows = 0;
  const plat::ShotOutcome stopped =
      plat::SaveShotFiles(Picture(frame), "/p", files, work, [&rows] { return ++rows > 40; });
  EXPECT_EQ(stopped.problem, ShotProblem::kStopped);
  EXPECT_EQ(files.Names(), std::vector<std::string>{});
  // The work is whole again for the next save.
  EXPECT_EQ(plat::SaveShotFiles(Picture(frame), "/p", files, work).problem, ShotProblem::kNone);
}

}  // namespace
