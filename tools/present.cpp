// ffx-present: the kit's presentation rule asked from the command line, so that checkers in
// any language take the picture's place and pixels from the rule itself.
//
//   ffx-present --output WxH [--scale integer|aspect|stretch] [--smooth]
//               [--frame FRAME --picture OUT] [--moving L,T,R,B]... [--mask OUT]
//     prints "X Y WIDTH HEIGHT": where the picture goes on a W x H output. --picture writes
//     the scale step's output of FRAME (a PNG, or a three-plane PCX) at that size; --mask
//     writes a picture of the output, white where the output pixel is black around the
//     picture or taken only from frame pixels outside every --moving area (inclusive frame
//     coordinates), black elsewhere. OUT ending in .ppm is written as a binary PPM, any
//     other as a PNG.
//     With --notice TEXT, the kit's notice of TEXT stands over the picture where the kit puts
//     it after F12, and the mask marks it compared.
//   ffx-present --work-area WxH[+X+Y]
//     prints "X Y WIDTH HEIGHT": the window the back ends open for the mode on that area.
//
// The scaling and sampling take the demo's own option names. Every failure prints one line
// on standard error; exit code 1 for a file that cannot be read or written, 2 for a command
// line that cannot be used.
#include "platform/kit/present.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "image/pcx.h"
#include "platform/kit/notice.h"
#include "platform/kit/options.h"
#include "platform/kit/scale.h"
#include "png/pngio.h"

namespace {

constexpr int kModeWidth = 320;
constexpr int kModeHeight = 240;
constexpr int kLargestSide = plat::kScaleMaxOutputWidth;
constexpr std::uint32_t kCompared = 0x00FFFFFFu;
constexpr int kBadInput = 1;
constexpr int kBadLine = 2;

struct Area {
  int left, top, right, bottom;
};

struct Request {
  int outWidth = 0;
  int outHeight = 0;
  bool workArea = false;
  plat::Rect area;
  plat::Presentation presentation;
  std::string frame;
  std::string picture;
  std::string mask;
  std::string notice;
  bool withNotice = false;
  std::vector<Area> moving;
};

struct Picture {
  std::vector<std::uint32_t> pixels;
  int width = 0;
  int height = 0;
};

int Fail(int code, const std::string& why) {
  std::fprintf(stderr, "ffx-present: %s\n", why.c_str());
  return code;
}

bool EndsWith(const std::string& text, const char* end) {
  const std::size_t n = std::strlen(end);
  return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

// "W x H" with optional "+X+Y"; both sides from 1 to kLargestSide.
bool ParseSize(const std::string& text, plat::Rect& rect, bool placed) {
  int x = 0;
  int y = 0;
  int consumed = 0;
  int w = 0;
  int h = 0;
  const int fields = std::sscanf(text.c_str(), placed ? "%dx%d%n+%d+%d%n" : "%dx%d%n", &w, &h,
                                 &consumed, &x, &y, &consumed);
  if (fields < 2 || static_cast<std::size_t>(consumed) != text.size()) return false;
  if (w < 1 || h < 1 || w > kLargestSide || h > kLargestSide) return false;
  rect = plat::Rect{x, y, w, h};
  return true;
}

bool ParseArea(const std::string& text, Area& area) {
  int consumed = 0;
  if (std::sscanf(text.c_str(), "%d,%d,%d,%d%n", &area.left, &area.top, &area.right, &area.bottom,
                  &consumed) != 4 ||
      static_cast<std::size_t>(consumed) != text.size()) {
    return false;
  }
  return area.left <= area.right && area.top <= area.bottom;
}

// The tool's own options; --scale and --smooth go to the demo's parser, so that the names
// are the same.
int ParseLine(int argc, char** argv, Request& request) {
  std::vector<std::string> presentation;
  bool sized = false;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    const bool hasValue = i + 1 < argc;
    const std::string value = hasValue ? argv[i + 1] : "";
    plat::Rect size;
    if (option == "--scale" || option.rfind("--scale=", 0) == 0 || option == "--smooth") {
      presentation.push_back(option);
      if (option == "--scale" && hasValue) presentation.push_back(argv[++i]);
      continue;
    }
    const bool known = option == "--output" || option == "--work-area" || option == "--frame" ||
                       option == "--picture" || option == "--mask" || option == "--moving" ||
                       option == "--notice";
    if (!known) return Fail(kBadLine, "unknown option '" + option + "'");
    if (!hasValue) return Fail(kBadLine, "option '" + option + "' needs a value");
    ++i;
    if (option == "--output" && ParseSize(value, size, false)) {
      request.outWidth = size.width;
      request.outHeight = size.height;
      sized = true;
    } else if (option == "--work-area" && ParseSize(value, size, true)) {
      request.area = size;
      request.workArea = true;
    } else if (option == "--frame") {
      request.frame = value;
    } else if (option == "--picture") {
      request.picture = value;
    } else if (option == "--mask") {
      request.mask = value;
    } else if (option == "--notice") {
      request.notice = value;
      request.withNotice = true;
    } else if (option == "--moving") {
      Area area{};
      if (!ParseArea(value, area)) {
        return Fail(kBadLine, "'" + value + "' for '--moving' is not LEFT,TOP,RIGHT,BOTTOM");
      }
      request.moving.push_back(area);
    } else {
      return Fail(kBadLine, "'" + value + "' for '" + option + "' is not a size such as 1366x768" +
                                (option == "--work-area" ? " or 1920x1052+0+28" : ""));
    }
  }
  const plat::OptionsResult parsed = plat::ParseOptions(presentation, plat::UsagePlatform::kLinux);
  if (parsed.action == plat::OptionsAction::kFail) {
    const std::string why = parsed.error.substr(parsed.error.find(": ") + 2);
    return Fail(kBadLine, why);
  }
  request.presentation = parsed.options.presentation;
  if (sized == request.workArea) return Fail(kBadLine, "give either --output or --work-area");
  if (request.frame.empty() != request.picture.empty()) {
    return Fail(kBadLine, "--frame and --picture go together");
  }
  if (!request.moving.empty() && request.mask.empty()) {
    return Fail(kBadLine, "--moving needs --mask");
  }
  return 0;
}

bool LoadFrame(const std::string& path, Picture& frame, std::string& why) {
  if (!EndsWith(path, ".pcx") && !EndsWith(path, ".PCX")) {
    return PNG_ReadPixels(path, &frame.pixels, &frame.width, &frame.height, &why);
  }
  PcxInfo info{};
  PcxStatus status = PCX_OK;
  if (!PCX_ReadInfo(path.c_str(), &info, &status)) {
    why = PCX_StatusText(status);
    return false;
  }
  if (info.planes != PCX_PLANES_RGB) {
    why = "not a three-plane picture";
    return false;
  }
  if (info.width > kLargestSide || info.height > kLargestSide) {
    why = "larger than " + std::to_string(kLargestSide) + " pixels a side";
    return false;
  }
  frame.pixels.resize(static_cast<std::size_t>(info.width) * info.height);
  if (!PCX_Load(path.c_str(), frame.pixels.data(), frame.pixels.size() * 4, nullptr, &info,
                &status)) {
    why = PCX_StatusText(status);
    return false;
  }
  frame.width = info.width;
  frame.height = info.height;
  return true;
}

bool WritePpm(const std::string& path, const Picture& picture, std::string& why) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    why = "cannot be made: " + std::string(std::strerror(errno));
    return false;
  }
  std::fprintf(file, "P6\n%d %d\n255\n", picture.width, picture.height);
  std::vector<unsigned char> row(static_cast<std::size_t>(picture.width) * 3);
  bool written = true;
  for (int y = 0; y < picture.height && written; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const std::uint32_t p = picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
      row[static_cast<std::size_t>(x) * 3] = static_cast<unsigned char>(p >> 16);
      row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<unsigned char>(p >> 8);
      row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<unsigned char>(p);
    }
    written = std::fwrite(row.data(), 1, row.size(), file) == row.size();
  }
  written = std::fclose(file) == 0 && written;
  if (!written) why = "could not be written whole";
  return written;
}

bool Write(const std::string& path, const Picture& picture, std::string& why) {
  if (EndsWith(path, ".ppm")) return WritePpm(path, picture, why);
  return PNG_WritePixels(path, picture.pixels.data(), picture.width, picture.height, picture.width,
                         &why);
}

// Whether a frame column (or row) range [first, last] and a frame row range meet an area.
bool Meets(const std::vector<Area>& moving, int firstX, int lastX, int firstY, int lastY) {
  for (const Area& a : moving) {
    if (lastX >= a.left && firstX <= a.right && lastY >= a.top && firstY <= a.bottom) return true;
  }
  return false;
}

// The frame pixels output pixel d of dest is taken from along one axis, first to last.
void Taps(int d, int destLength, int sourceLength, plat::Sampling sampling, int& first, int& last) {
  if (sampling == plat::Sampling::kSharp) {
    first = last = plat::SharpTap(d, destLength, sourceLength);
    return;
  }
  const plat::SmoothTap tap = plat::SmoothTapAt(d, destLength, sourceLength);
  first = tap.first;
  last = tap.second;
}

Picture Mask(const Request& request, const plat::Rect& dest, int frameWidth, int frameHeight) {
  Picture mask;
  mask.width = request.outWidth;
  mask.height = request.outHeight;
  mask.pixels.assign(static_cast<std::size_t>(mask.width) * mask.height, kCompared);
  const plat::Sampling sampling = request.presentation.sampling;
  std::vector<int> firstX(static_cast<std::size_t>(dest.width));
  std::vector<int> lastX(firstX.size());
  for (int dx = 0; dx < dest.width; ++dx) {
    Taps(dx, dest.width, frameWidth, sampling, firstX[dx], lastX[dx]);
  }
  for (int dy = 0; dy < dest.height; ++dy) {
    int firstY = 0;
    int lastY = 0;
    Taps(dy, dest.height, frameHeight, sampling, firstY, lastY);
    std::uint32_t* row = &mask.pixels[static_cast<std::size_t>(dest.y + dy) * mask.width + dest.x];
    for (int dx = 0; dx < dest.width; ++dx) {
      if (Meets(request.moving, firstX[dx], lastX[dx], firstY, lastY)) row[dx] = 0;
    }
  }
  return mask;
}

int Present(const Request& request) {
  Picture frame;
  std::string why;
  if (!request.frame.empty() && !LoadFrame(request.frame, frame, why)) {
    return Fail(kBadInput, request.frame + ": " + why);
  }
  const int frameWidth = frame.width > 0 ? frame.width : kModeWidth;
  const int frameHeight = frame.height > 0 ? frame.height : kModeHeight;
  const plat::Rect dest = plat::PresentRect(request.outWidth, request.outHeight, frameWidth,
                                            frameHeight, request.presentation.scale);
  const plat::NoticeLayout notice =
      request.withNotice
          ? plat::LayOutNotice(request.notice, request.outWidth, request.outHeight, dest)
          : plat::NoticeLayout{};
  if (request.withNotice && notice.box.width <= 0) {
    return Fail(kBadInput, "the kit shows no notice of \"" + request.notice + "\" here");
  }
  if (!request.picture.empty()) {
    Picture shown;
    shown.width = request.outWidth;
    shown.height = request.outHeight;
    shown.pixels.resize(static_cast<std::size_t>(shown.width) * shown.height);
    plat::ScaleScratch scratch;
    const plat::ScaleSource source{reinterpret_cast<const std::uint8_t*>(frame.pixels.data()),
                                   frame.width, frame.height, frame.width * 4};
    const plat::ScaleOutput output{reinterpret_cast<std::uint8_t*>(shown.pixels.data()),
                                   shown.width, shown.height, shown.width * 4};
    if (!plat::ScaleToOutput(source, output, request.presentation, scratch)) {
      return Fail(kBadInput, request.frame + ": the scale step refused this frame");
    }
    if (request.withNotice) {
      std::vector<std::uint32_t> small;
      plat::DrawNoticeOver(notice, output.pixels, output.width, output.height, output.pitch, small);
    }
    if (!Write(request.picture, shown, why)) return Fail(kBadInput, request.picture + ": " + why);
  }
  if (!request.mask.empty()) {
    Picture mask = Mask(request, dest, frameWidth, frameHeight);
    for (int y = notice.box.y; y < notice.box.y + notice.box.height; ++y) {
      for (int x = notice.box.x; x < notice.box.x + notice.box.width; ++x) {
        mask.pixels[static_cast<std::size_t>(y) * mask.width + x] = kCompared;
      }
    }
    if (!Write(request.mask, mask, why)) return Fail(kBadInput, request.mask + ": " + why);
  }
  std::printf("%d %d %d %d\n", dest.x, dest.y, dest.width, dest.height);
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: ffx-present --output WxH [--scale integer|aspect|stretch] [--smooth]\n"
               "                   [--frame FRAME --picture OUT] [--moving L,T,R,B]... "
               "[--mask OUT] [--notice TEXT]\n"
               "       ffx-present --work-area WxH[+X+Y]\n");
  return kBadLine;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  Request request;
  if (ParseLine(argc, argv, request) != 0) return Usage();
  if (request.workArea) {
    const plat::Rect window = plat::WindowPlacement(request.area, kModeWidth, kModeHeight);
    std::printf("%d %d %d %d\n", window.x, window.y, window.width, window.height);
    return 0;
  }
  return Present(request);
}
