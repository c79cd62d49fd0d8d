// Helpers for whole runs of WinMain on the headless back end: where the pictures are, a
// key press, the run itself, and the composition to compare presented frames with.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "display/settings.h"
#include "effects/ffx.h"
#include "platform/headless/controls.h"
#include "platform/platform.h"

namespace testrun {

inline constexpr int kPixels = SCREEN_WIDTH * SCREEN_HEIGHT;

// The project's default pictures.
inline std::string Assets() { return std::string(FFX_SOURCE_DIR) + "/assets"; }

inline plat::InputEvent Key(std::uint32_t virtualKey, bool repeat = false) {
  plat::InputEvent event{plat::InputKind::KeyDown};
  event.key = virtualKey;
  event.repeat = repeat;
  event.text = virtualKey == VK_SPACE ? ' ' : 0;
  return event;
}

inline plat::InputEvent Input(plat::InputKind kind) { return plat::InputEvent{kind}; }

// A run that never reaches its scripted end (a loop that keeps making frames without
// showing them, say) is ended by this alarm, which fails the test within this time.
inline constexpr unsigned kRunLimitSeconds = 60;

// Runs the program in `folder` as the runtime start-up would, and returns its result.
inline int RunWinMain(const std::string& folder = Assets()) {
  if (chdir(folder.c_str()) != 0) {
    return -1000;
  }
  alarm(kRunLimitSeconds);
  char commandLine[] = "";
  return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT);
}

// The composition's frames 1 to `count`, as a fresh frame buffer receives them. Needs the
// image set, so call it after a run whose FFX_Init succeeded.
inline std::vector<std::vector<std::uint32_t>> Composition(int count) {
  std::vector<std::vector<std::uint32_t>> frames;
  std::vector<std::uint32_t> buffer(kPixels, 0);
  FFX_SetFrameCounter(0);
  for (int i = 0; i < count; ++i) {
    FFX_Render(buffer.data());
    frames.push_back(buffer);
  }
  return frames;
}

// The test program's folder of the build tree, where its runs leave what they write.
inline const std::filesystem::path kTestRoot = FFX_TEST_WORK_DIR;

// A folder of the running test's own (tests run side by side in one working directory),
// emptied first.
inline std::string FreshFolder(const std::string& name) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string owner = std::string(test->test_suite_name()) + "." + test->name();
  for (char& c : owner) {
    if (c == '/') c = '_';
  }
  const std::filesystem::path folder = kTestRoot / "runs" / owner / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder.string();
}

// Where the first difference between two frames is, as "(x, y) a vs b", or "" if none.
// Pixels inside `skip` (left, top, right, bottom, exclusive) are not compared.
struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

inline std::string FirstDifference(const std::vector<std::uint32_t>& actual,
                                   const std::vector<std::uint32_t>& expected, Box skip = {}) {
  if (actual.size() != expected.size()) {
    return "sizes " + std::to_string(actual.size()) + " vs " + std::to_string(expected.size());
  }
  for (int y = 0; y < SCREEN_HEIGHT; ++y) {
    for (int x = 0; x < SCREEN_WIDTH; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * SCREEN_WIDTH + x;
      if (!skip.Contains(x, y) && actual[i] != expected[i]) {
        char text[80];
        std::snprintf(text, sizeof text, "(%d, %d) %06x vs %06x", x, y, actual[i], expected[i]);
        return text;
      }
    }
  }
  return "";
}

}  // namespace testrun
