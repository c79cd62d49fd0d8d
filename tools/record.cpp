// ffxdemo-record: runs the program on the headless back end and saves the frames it
// presents as PNG files, for captures and for checking the program from scripts.
//
//   ffxdemo-record --frames N --out DIR [--every K] [--readout] [--pictures DIR]
//   ffxdemo-record --help
//
// The program runs in the pictures' folder with a clock that advances by one 60 Hz
// refresh per flip; Space is pressed before the first frame with --readout; every K-th
// presented frame is written as DIR/frame-NNNNNN.png (N: the flip number, from 1); Escape
// is pressed after N flips. The exit code is the program's. The pictures' folder is
// --pictures DIR, by default the installed pictures (PREFIX/share/ffxdemo for
// PREFIX/bin/ffxdemo-record); the build tree has the project's own in that place.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/headless/controls.h"
#include "platform/platform.h"
#include "png/pngio.h"

namespace {

namespace fs = std::filesystem;

const char* const TOOL = "ffxdemo-record";
// Exit code for a wrong command line or a frame that could not be saved; the
// program's own codes are 0 (normal end) and 1 (start-up failure).
constexpr int EXIT_TOOL_FAILED = 2;

const char* const USAGE =
    "usage: ffxdemo-record --frames N --out DIR [--every K] [--readout] [--pictures DIR]\n"
    "Runs ffxdemo without a screen and saves the frames it shows as PNG files.\n"
    "  --frames N      press Escape after N flips\n"
    "  --out DIR       write DIR/frame-NNNNNN.png, NNNNNN the flip number from 1\n"
    "  --every K       write only every K-th frame (default: every one)\n"
    "  --readout       press Space before the first frame, to show the frame rate\n"
    "  --pictures DIR  run on the pictures in DIR (default: the installed ones)\n"
    "  --help          print this and exit\n"
    "Exit code: the program's (0 after Escape, 1 when it cannot start), 2 for a wrong\n"
    "command line or a frame that could not be saved.\n";

struct Options {
  long frames = 0;          // flips before Escape is pressed
  long every = 1;           // save every this many presented frames
  bool readout = false;     // press Space before the first frame
  bool help = false;        // print the usage instead of running
  std::string outDir;       // where the PNG files go
  std::string picturesDir;  // working directory of the program
};

Options options;  // the command line, as read

int Fail(const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", TOOL, what.c_str());
  return EXIT_TOOL_FAILED;
}

// A whole number from 1 to INT_MAX, or 0 when the text is not one.
long ParseCount(const char* text) {
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < 1 || value > INT_MAX) {
    return 0;
  }
  return value;
}

// Built into this tool's file, so that a file of its name can be told apart from it.
const char kOwnFileMarker[] = "ffxdemo-record: the headless recorder's own file";
// Past this size a file is no build of this tool.
constexpr std::uintmax_t kLargestOwnFile = 256u << 20;

// Whether the file at `path` holds `marker`, read in blocks that overlap by the marker's
// length so that it is found across a block's end.
bool HoldsMarker(const fs::path& path, const std::string& marker) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::string window;
  char block[1 << 16];
  bool found = false;
  for (std::size_t got; !found && (got = std::fread(block, 1, sizeof block, file)) > 0;) {
    window.append(block, got);
    found = window.find(marker) != std::string::npos;
    if (window.size() >= marker.size()) window.erase(0, window.size() - (marker.size() - 1));
  }
  std::fclose(file);
  return found;
}

// Why `candidate` is not this tool's file ("PATH is a folder"), or "" when it is: a regular
// file, executable, that holds this tool's marker.
std::string NotThisTool(const fs::path& candidate) {
  const std::string name = candidate.string();
  struct stat status;
  if (stat(name.c_str(), &status) != 0) return name + ": " + std::strerror(errno);
  if (S_ISDIR(status.st_mode)) return name + " is a folder";
  if (!S_ISREG(status.st_mode)) return name + " is no regular file";
  if (access(name.c_str(), X_OK) != 0) return name + " is not executable";
  if (static_cast<std::uintmax_t>(status.st_size) > kLargestOwnFile ||
      !HoldsMarker(candidate, kOwnFileMarker)) {
    return name + " is another program";
  }
  return "";
}

// `candidate` resolved where it is this tool's file; else empty, with *wrong saying why.
fs::path AsThisTool(const fs::path& candidate, std::string* wrong) {
  *wrong = NotThisTool(candidate);
  if (!wrong->empty()) return {};
  std::error_code error;
  const fs::path self = fs::canonical(candidate, error);
  if (!error) return self;
  *wrong = candidate.string() + ": " + error.message();
  return {};
}

// This program's file: the kernel's link where /proc is mounted; elsewhere (a chroot, some
// containers) argv[0] as the shell found it, a path or the first file of this tool by that
// name on PATH. Empty when neither tells, after saying in *why what was tried.
fs::path Self(const std::string& argv0, std::string* why) {
  std::error_code error;
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (!error) return self;
  std::string wrong;
  if (argv0.find('/') != std::string::npos) {
    self = AsThisTool(argv0, &wrong);
    if (self.empty()) *why = "no /proc/self/exe, and " + wrong;
    return self;
  }
  const char* path = std::getenv("PATH");
  const std::string folders = path != nullptr ? path : "";
  std::string passed;  // the files of its name on PATH that are not this tool, and why
  for (std::size_t start = 0; !argv0.empty() && start <= folders.size();) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    // An empty entry of PATH is the working directory.
    const std::string folder = end > start ? folders.substr(start, end - start) : ".";
    const fs::path candidate = fs::path(folder) / argv0;
    start = end + 1;
    if (!fs::exists(candidate, error)) continue;
    self = AsThisTool(candidate, &wrong);
    if (!self.empty()) return self;
    passed += (passed.empty() ? ": " : ", ") + wrong;
  }
  *why = "no /proc/self/exe, and no \"" + argv0 + "\" " + (passed.empty() ? "" : "of this tool ") +
         "on PATH" + passed;
  return {};
}

// The pictures to run in without --pictures: those installed beside the tool (which the
// build tree has in the same place). Anywhere else, none ("" after saying why).
std::string DefaultPictures(const std::string& argv0) {
  std::string why;
  const fs::path self = Self(argv0, &why);
  if (self.empty()) {
    Fail("cannot tell where the tool is (" + why + "): give --pictures DIR");
    return "";
  }
  std::error_code error;
  const fs::path installed = (self.parent_path() / FFX_PICTURES_FROM_BIN).lexically_normal();
  if (fs::exists(installed / "fondo.pcx", error)) return installed.string();
  Fail("no installed pictures in " + installed.string() + ": give --pictures DIR");
  return "";
}

// Reads the command line into `options`; false (after saying why) when it is wrong.
bool ParseArguments(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    const bool hasValue = i + 1 < argc;
    if (name == "--help" || name == "-h") {
      options.help = true;
      return true;
    } else if (name == "--readout") {
      options.readout = true;
    } else if ((name == "--frames" || name == "--every") && hasValue) {
      const long value = ParseCount(argv[++i]);
      if (value == 0) {
        Fail(name + " needs a whole number from 1 up, not \"" + argv[i] + "\"");
        return false;
      }
      (name == "--frames" ? options.frames : options.every) = value;
    } else if (name == "--out" && hasValue) {
      options.outDir = argv[++i];
    } else if (name == "--pictures" && hasValue) {
      options.picturesDir = argv[++i];
    } else {
      const bool takesValue =
          name == "--frames" || name == "--every" || name == "--out" || name == "--pictures";
      Fail(takesValue ? name + " needs a value" : "unknown argument \"" + name + "\"");
      return false;
    }
  }
  if (options.frames == 0 || options.outDir.empty()) {
    Fail(
        "--frames and --out are required: --frames N --out DIR [--every K] [--readout] "
        "[--pictures DIR] (--help says more)");
    return false;
  }
  if (options.picturesDir.empty()) {
    options.picturesDir = DefaultPictures(argc > 0 ? argv[0] : "");
  }
  return !options.picturesDir.empty();
}

// Saves every K-th presented frame; the first failure ends the run.
void OnPresent(const std::uint32_t* pixels, int width, int height, int pitch, int number) {
  if (number % options.every != 0) {
    return;
  }
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06d.png", number);
  const std::string path = (fs::path(options.outDir) / name).string();
  std::string error;
  if (!PNG_WritePixels(path, pixels, width, height, pitch / 4, &error)) {
    std::exit(Fail("cannot save " + path + ": " + error));
  }
}

// The program waits for input that the script will never give: end instead of hanging.
void OnStarved() { std::exit(Fail("the program waits for input after the last scripted key")); }

}  // namespace

int main(int argc, char** argv) {
  if (!ParseArguments(argc, argv)) {
    return EXIT_TOOL_FAILED;
  }
  if (options.help) {
    std::fputs(USAGE, stdout);
    return std::fflush(stdout) == 0 ? 0 : EXIT_TOOL_FAILED;
  }

  // The output folder is made absolute before the program moves into its pictures.
  std::error_code error;
  fs::create_directories(options.outDir, error);
  if (error || !fs::is_directory(options.outDir)) {
    return Fail("cannot make the output folder " + options.outDir +
                (error ? ": " + error.message() : ""));
  }
  options.outDir = fs::absolute(options.outDir).string();
  if (chdir(options.picturesDir.c_str()) != 0) {
    return Fail("cannot enter the pictures folder " + options.picturesDir + ": " +
                std::strerror(errno));
  }

  headless::SetClockPerFlip(true);
  headless::SetPresentCallback(OnPresent);
  headless::SetStarvedHandler(OnStarved);
  plat::InputEvent key{plat::InputKind::KeyDown};
  if (options.readout) {
    key.key = VK_SPACE;
    key.text = ' ';
    headless::InputAtFlip(0, key);
  }
  key.key = VK_ESCAPE;
  key.text = 0;
  headless::InputAtFlip(static_cast<int>(options.frames), key);

  char commandLine[] = "";
  return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT);
}
