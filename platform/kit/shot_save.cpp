/*
 * Carries one save from the checks to the two named files, through the caller's ShotFiles.
 * SaveShotFiles opens a pair of hidden files, WriteBoth fills and closes them, and only when both
 * are whole are they renamed. WritePicture does the work common to the two: the PNG writer draws
 * rows from a callback and hands its bytes to a sink that calls files.Write. The rows' memory and
 * the writer live in ShotWork, so two saves must not use one ShotWork at the same time.
 */
#include "platform/kit/shot_save.h"

#include <cstring>

namespace plat {
namespace {

constexpr int kFrameSlot = 0;
constexpr int kShownSlot = 1;
constexpr int kBytesPerPixel = 4;
// Each row of the shown picture comes from the scale step.
static_assert(kShotMaxSide <= kScaleMaxOutputWidth, "a row the scale step cannot make");

// The outcome of a failed file call on `path`.
ShotOutcome FileFailure(FileResult result, const std::string& path, const std::string& detail) {
  // A name already taken has no problem of its own here and counts as not written; callers that
  // can try another name test for kTaken first.
  return ShotFailure(
      result == FileResult::kFull ? ShotProblem::kDiskFull : ShotProblem::kNotWritten, path,
      detail);
}

// Writes one picture into a slot's file; kNone where it is whole.
ShotOutcome WritePicture(int slot, const std::string& path, int width, int height,
                         const PngRowSource& rows, ShotFiles& files, ShotWork& work,
                         const ShotStop& stop) {
  // The sink can only answer yes or no, so the file call's result and words are kept here for the
  // kSinkRefused case below.
  FileResult failed = FileResult::kDone;
  std::string detail;
  const PngSink sink = [&](const std::uint8_t* bytes, std::size_t count) {
    failed = files.Write(slot, bytes, count, detail);
    return failed == FileResult::kDone;
  };
  const PngWriteResult result = work.writer.Write(width, height, rows, sink, stop);
  switch (result.status) {
    case PngWriteStatus::kWritten:
      return ShotOutcome{};
    case PngWriteStatus::kSinkRefused:
      return FileFailure(failed, path, detail);
    case PngWriteStatus::kStopped:
      return ShotFailure(ShotProblem::kStopped);
    case PngWriteStatus::kTooLarge:
      return ShotSizeCheck(width, height);
    case PngWriteStatus::kCompressor:
      break;
  }
  return ShotFailure(ShotProblem::kCompressor, std::string(),
                     "zlib error " + std::to_string(result.zlibCode));
}

// Both pictures into the two open files, which are closed either way.
ShotOutcome WriteBoth(const ShotPicture& picture, const std::string& framePath,
                      const std::string& shownPath, ShotFiles& files, ShotWork& work,
                      const ShotStop& stop) {
  const ScaleSource& frame = picture.frame;
  const PngRowSource frameRows = [&frame](int y, std::uint32_t* out) {
    // The row number is widened before the multiplication so that the offset is not computed in
    // int. Only the pixels are copied: a row 640 wide gives 2560 bytes, whatever padding the pitch
    // adds.
    std::memcpy(out, frame.pixels + static_cast<std::ptrdiff_t>(y) * frame.pitch,
                static_cast<std::size_t>(frame.width) * kBytesPerPixel);
  };
  const Rect dest = PresentRect(picture.outputWidth, picture.outputHeight, frame.width,
                                frame.height, picture.presentation.scale);
  const PngRowSource shownRows = [&](int y, std::uint32_t* out) {
    ScaleRowToRect(frame, picture.outputWidth, picture.outputHeight, dest,
                   picture.presentation.sampling, y, out, work.scratch);
  };
  ShotOutcome outcome =
      WritePicture(kFrameSlot, framePath, frame.width, frame.height, frameRows, files, work, stop);
  if (outcome.problem == ShotProblem::kNone) {
    outcome = WritePicture(kShownSlot, shownPath, picture.outputWidth, picture.outputHeight,
                           shownRows, files, work, stop);
  }
  std::string detail;
  // Both slots are closed even after a failure, since the caller removes the files next. A close
  // can be the first to report a failed write, so it counts as one, but an earlier problem keeps
  // its place.
  const FileResult frameClosed = files.Close(kFrameSlot, detail);
  if (outcome.problem == ShotProblem::kNone && frameClosed != FileResult::kDone) {
    outcome = FileFailure(frameClosed, framePath, detail);
  }
  const FileResult shownClosed = files.Close(kShownSlot, detail);
  if (outcome.problem == ShotProblem::kNone && shownClosed != FileResult::kDone) {
    outcome = FileFailure(shownClosed, shownPath, detail);
  }
  return outcome;
}

}  // namespace

ShotWork::ShotWork() : writer(kShotMaxSide) { ReserveScaleScratch(scratch, kShotMaxSide); }

ShotOutcome SaveShotFiles(const ShotPicture& picture, const std::string& folder, ShotFiles& files,
                          ShotWork& work, const ShotStop& stop) {
  const ScaleSource& frame = picture.frame;
  // The pitch test also refuses a negative pitch, which the row copy could not follow from
  // `pixels`.
  if (frame.pixels == nullptr || frame.width <= 0 || frame.height <= 0 ||
      frame.pitch < frame.width * kBytesPerPixel) {
    return ShotFailure(ShotProblem::kNoFrame);
  }
  const ShotOutcome size = ShotSizeCheck(picture.outputWidth, picture.outputHeight);
  if (size.problem != ShotProblem::kNone) return size;
  // Passing the output's check says nothing of the frame, which may be larger and shown reduced;
  // the writer was made for rows of kShotMaxSide.
  if (frame.width > kShotMaxSide || frame.height > kShotMaxSide) {
    return ShotSizeCheck(frame.width, frame.height);
  }
  std::string detail;
  if (files.MakeFolder(folder, detail) != FileResult::kDone) {
    return ShotFailure(ShotProblem::kFolderNotMade, folder, detail);
  }
  const std::string in = folder + files.Separator();

  // The hidden files, under the first names that neither has.
  std::string partFrame;
  std::string partShown;
  for (int attempt = 1; partFrame.empty(); ++attempt) {
    if (attempt > kShotAttempts) return ShotFailure(ShotProblem::kNamesTaken, folder);
    const ShotNames names = ShotNamesAt(picture.when, attempt);
    const std::string frameTry = in + ShotPartName(names.frame);
    const std::string shownTry = in + ShotPartName(names.shown);
    FileResult made = files.Create(kFrameSlot, frameTry, detail);
    if (made == FileResult::kTaken) continue;
    if (made != FileResult::kDone) return FileFailure(made, frameTry, detail);
    made = files.Create(kShownSlot, shownTry, detail);
    if (made != FileResult::kDone) {
      std::string ignored;
      // Closed before it is removed, as some systems will not delete an open file, and the slot is
      // needed for the next attempt. `ignored` keeps the words of the failed Create in `detail`
      // for the return below.
      files.Close(kFrameSlot, ignored);
      files.Remove(frameTry);
      if (made == FileResult::kTaken) continue;
      return FileFailure(made, shownTry, detail);
    }
    partFrame = frameTry;
    partShown = shownTry;
  }

  ShotOutcome outcome = WriteBoth(picture, partFrame, partShown, files, work, stop);
  if (outcome.problem != ShotProblem::kNone) {
    files.Remove(partFrame);
    files.Remove(partShown);
    return outcome;
  }

  // Their own names: the first pair that neither has, so that a picture's two files always
  // share a name and no file is replaced.
  for (int attempt = 1; attempt <= kShotAttempts; ++attempt) {
    const ShotNames names = ShotNamesAt(picture.when, attempt);
    const std::string framePath = in + names.frame;
    const std::string shownPath = in + names.shown;
    FileResult moved = files.Rename(partFrame, framePath, detail);
    if (moved == FileResult::kTaken) continue;
    if (moved != FileResult::kDone) {
      outcome = FileFailure(moved, framePath, detail);
      break;
    }
    moved = files.Rename(partShown, shownPath, detail);
    if (moved == FileResult::kDone) {
      outcome.frame = framePath;
      outcome.shown = shownPath;
      return outcome;
    }
    // The frame's file goes back under its hidden name, for the next pair or to be removed.
    std::string ignored;
    // If X.png was free but X-shown.png is taken, the frame has to leave X.png again before the
    // "-2" pair is tried, or it would stand there alone.
    if (files.Rename(framePath, partFrame, ignored) != FileResult::kDone) {
      files.Remove(framePath);
      // When the shown name was merely taken, what ended the save is the failed way back, so its
      // words are given, held in `ignored` despite that name.
      outcome = FileFailure(moved, shownPath, moved == FileResult::kTaken ? ignored : detail);
      break;
    }
    if (moved != FileResult::kTaken) {
      outcome = FileFailure(moved, shownPath, detail);
      break;
    }
  }
  // Each break above sets a problem, so kNone here means that all kShotAttempts pairs were taken.
  if (outcome.problem == ShotProblem::kNone)
    outcome = ShotFailure(ShotProblem::kNamesTaken, folder);
  files.Remove(partFrame);
  files.Remove(partShown);
  return outcome;
}

}  // namespace plat
