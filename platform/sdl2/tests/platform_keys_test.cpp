// The platform's keys on the SDL back end itself, under the layer, as the program meets
// them: on SDL's offscreen driver, so no screen is needed, with the keys put into SDL's own
// queue. While F12's picture is held in its saver the program's flips go on, and the picture
// is the frame shown at the press; Alt+Enter and F11 switch between window and screen
// without the program hearing them, and its flip chain stays as it was.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/kit/present.h"
#include "platform/layer/seam.h"
#include "platform/platform.h"
#include "platform/sdl2/shot.h"
#include "png/pngio.h"

namespace {

namespace fs = std::filesystem;

constexpr int kModeWidth = 320;
constexpr int kModeHeight = 240;
// Flips the program makes while its picture is being saved.
constexpr int kFlipsDuringSave = 30;
// Seconds for the saved files to come once the saver is let go, on a busy machine.
constexpr int kSaveSeconds = 30;

struct Heard {
  UINT message;
  WPARAM wParam;
  bool operator==(const Heard& other) const {
    return message == other.message && wParam == other.wParam;
  }
};
std::vector<Heard> heard;  // the key messages the program's window received

LRESULT CALLBACK ProgramProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR ||
      message == WM_SYSKEYDOWN || message == WM_SYSKEYUP) {
    heard.push_back(Heard{message, wParam});
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// The program's side, made once for the whole run: a window and its flip chain at
// 320 x 240 x 32, as the demo makes them.
struct Program {
  IDirectDraw7* directDraw = nullptr;
  IDirectDrawSurface7* primary = nullptr;
  IDirectDrawSurface7* back = nullptr;
};
Program program;

class OffscreenProgram : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = ProgramProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "keysclass";
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    const HWND window =
        CreateWindowExA(0, "keysclass", "keys", WS_POPUP, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                        GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr) << "SDL's offscreen driver gave no window";
    ShowWindow(window, SW_SHOWDEFAULT);
    ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<LPVOID*>(&program.directDraw),
                                 IID_IDirectDraw7, nullptr),
              DD_OK);
    ASSERT_EQ(program.directDraw->SetCooperativeLevel(window, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE),
              DD_OK);
    ASSERT_EQ(program.directDraw->SetDisplayMode(kModeWidth, kModeHeight, 32, 0, 0), DD_OK);
    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.dwBackBufferCount = 1;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    ASSERT_EQ(program.directDraw->CreateSurface(&desc, &program.primary, nullptr), DD_OK);
    DDSCAPS2 caps = {};
    caps.dwCaps = DDSCAPS_BACKBUFFER;
    ASSERT_EQ(program.primary->GetAttachedSurface(&caps, &program.back), DD_OK);
  }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new OffscreenProgram);

// Fills the back buffer with one colour and flips it to the front; false where the chain
// does not take it.
bool FlipColour(std::uint32_t colour) {
  DDSURFACEDESC2 desc = {};
  desc.dwSize = sizeof(desc);
  if (program.back->Lock(nullptr, &desc, 0, nullptr) != DD_OK) return false;
  auto* base = static_cast<unsigned char*>(desc.lpSurface);
  for (int y = 0; y < kModeHeight; ++y) {
    auto* row = reinterpret_cast<DWORD*>(base + static_cast<long>(y) * desc.lPitch);
    for (int x = 0; x < kModeWidth; ++x) row[x] = colour;
  }
  program.back->Unlock(nullptr);
  return program.primary->Flip(nullptr, 0) == DD_OK;
}

void PushKey(bool down, SDL_Keycode key, SDL_Scancode scancode, Uint16 mod = KMOD_NONE,
             bool repeat = false) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.type = event.type;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeat ? 1 : 0;
  event.key.keysym.sym = key;
  event.key.keysym.scancode = scancode;
  event.key.keysym.mod = mod;
  ASSERT_EQ(SDL_PushEvent(&event), 1);
}

// Hands every queued message to the program's window, as its main loop does.
void DispatchAll() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

std::mutex gateMutex;
std::condition_variable gateChanged;
bool saverWaits = false;  // the saver's thread has reached the gate
bool gateOpen = false;    // it may go on

void Gate() {
  std::unique_lock<std::mutex> lock(gateMutex);
  saverWaits = true;
  gateChanged.notify_all();
  gateChanged.wait(lock, [] { return gateOpen; });
}

TEST(PlatformKeys, FlipsGoOnWhileF12sPictureIsSavedAndItIsTheFrameShown) {
  const fs::path home = fs::path(FFX_TEST_WORK_DIR) / "platform_keys_test" / "home";
  fs::remove_all(home);
  fs::create_directories(home);
  setenv("HOME", home.c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  saverWaits = false;
  gateOpen = false;
  plat::SetShotHook(Gate);
  heard.clear();

  constexpr std::uint32_t kShown = 0x00336699u;
  ASSERT_TRUE(FlipColour(kShown));
  PushKey(true, SDLK_F12, SDL_SCANCODE_F12);
  PushKey(false, SDLK_F12, SDL_SCANCODE_F12);
  DispatchAll();
  {
    std::unique_lock<std::mutex> lock(gateMutex);
    ASSERT_TRUE(gateChanged.wait_for(lock, std::chrono::seconds(kSaveSeconds), [] {
      return saverWaits;
    })) << "F12 started no save";
  }

  // The save is held: every flip of the program's goes through all the same.
  const int presentsBefore = plat::Counts().presents;
  int flips = 0;
  for (int i = 0; i < kFlipsDuringSave; ++i) {
    DispatchAll();
    flips += FlipColour(0x00010101u * static_cast<std::uint32_t>(i)) ? 1 : 0;
  }
  EXPECT_EQ(flips, kFlipsDuringSave);
  EXPECT_EQ(plat::Counts().presents - presentsBefore, kFlipsDuringSave);
  EXPECT_FALSE(fs::exists(home / "Pictures")) << "written while the save was held";
  EXPECT_TRUE(heard.empty()) << "the program heard F12";

  {
    std::lock_guard<std::mutex> lock(gateMutex);
    gateOpen = true;
  }
  gateChanged.notify_all();
  std::vector<fs::path> files;
  for (int tenth = 0; tenth < kSaveSeconds * 10 && files.size() < 2; ++tenth) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    files.clear();
    if (!fs::exists(home / "Pictures")) continue;
    // The hidden names the files are written under until they are whole are not theirs.
    for (const auto& entry : fs::directory_iterator(home / "Pictures")) {
      if (entry.path().filename().string()[0] != '.') files.push_back(entry.path());
    }
  }
  plat::SetShotHook(nullptr);
  ASSERT_EQ(files.size(), 2u);
  std::sort(files.begin(), files.end());  // ...-shown.png before ....png

  // The frame as composed: the one on the screen at the press, whole.
  std::vector<std::uint32_t> pixels;
  int width = 0;
  int height = 0;
  std::string error;
  ASSERT_TRUE(PNG_ReadPixels(files[1].string(), &pixels, &width, &height, &error)) << error;
  EXPECT_EQ(width, kModeWidth);
  EXPECT_EQ(height, kModeHeight);
  EXPECT_EQ(pixels, std::vector<std::uint32_t>(pixels.size(), kShown));
  // As shown: at the whole-number scale, black around it.
  ASSERT_TRUE(PNG_ReadPixels(files[0].string(), &pixels, &width, &height, &error)) << error;
  const plat::Rect fit =
      plat::PresentRect(width, height, kModeWidth, kModeHeight, plat::ScaleMode::kInteger);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      ASSERT_EQ(pixels[static_cast<std::size_t>(y) * width + x], fit.Contains(x, y) ? kShown : 0u)
          << x << ", " << y << " of " << width << " x " << height;
    }
  }
}

TEST(PlatformKeys, SwitchingKeepsTheChainAndTheProgramNeverHearsTheKeys) {
  heard.clear();
  ASSERT_TRUE(FlipColour(0x00123456u));
  // Alt+Enter with Alt let go before Enter, F11 held long enough to repeat: all of it the
  // platform's. Enter alone then is the program's again.
  PushKey(true, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT);
  PushKey(true, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
  PushKey(false, SDLK_LALT, SDL_SCANCODE_LALT);
  PushKey(true, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, true);
  PushKey(false, SDLK_RETURN, SDL_SCANCODE_RETURN);
  DispatchAll();
  ASSERT_TRUE(FlipColour(0x00234567u));
  PushKey(true, SDLK_F11, SDL_SCANCODE_F11);
  PushKey(true, SDLK_F11, SDL_SCANCODE_F11, KMOD_NONE, true);
  PushKey(false, SDLK_F11, SDL_SCANCODE_F11);
  DispatchAll();
  ASSERT_TRUE(FlipColour(0x00345678u));
  PushKey(true, SDLK_RETURN, SDL_SCANCODE_RETURN);
  PushKey(false, SDLK_RETURN, SDL_SCANCODE_RETURN);
  DispatchAll();

  // The Alt key itself stays the program's, as on Windows, where it is a system key.
  const std::vector<Heard> want = {
      {WM_KEYDOWN, VK_MENU}, {WM_KEYUP, VK_MENU},   {WM_KEYDOWN, VK_RETURN},
      {WM_CHAR, '\r'},       {WM_KEYUP, VK_RETURN},
  };
  EXPECT_EQ(heard, want);
  // The chain the program holds is the one it had, and takes frames as before.
  EXPECT_EQ(program.primary->IsLost(), DD_OK);
  EXPECT_EQ(program.back->IsLost(), DD_OK);
  const int presentsBefore = plat::Counts().presents;
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(FlipColour(0x00101010u));
  EXPECT_EQ(plat::Counts().presents - presentsBefore, 5);
}

// F12 then Escape at once, as a person ending the demo right after the key: the program
// ends while its picture is saved, ten times, the save held back longer and longer so that
// it ends before, across and past the saver's bound. Each time the program ends with 0 soon
// after the bound, leaving both files whole or neither, and no hidden file.
TEST(PlatformKeys, F12ThenEscapeAtOnceLeavesBothFilesOrNone) {
  const int delaysMs[] = {0, 0, 0, 1000, 1800, 1900, 1950, 2000, 2100, 2600};
  int pairs = 0;
  for (const int delayMs : delaysMs) {
    SCOPED_TRACE(testing::Message() << "save held " << delayMs << " ms");
    const fs::path home = fs::path(FFX_TEST_WORK_DIR) / "f12_then_escape" /
                          ("held-" + std::to_string(delayMs) + "-" + std::to_string(pairs));
    fs::remove_all(home);
    fs::create_directories(home);
    const std::string homeVariable = "HOME=" + home.string();
    const std::string delayVariable = "FFX_TEST_SAVE_DELAY_MS=" + std::to_string(delayMs);
    std::vector<std::string> variables = {homeVariable, delayVariable, "SDL_VIDEODRIVER=offscreen"};
    for (char** variable = environ; *variable != nullptr; ++variable) {
      const std::string entry = *variable;
      if (entry.rfind("HOME=", 0) != 0 && entry.rfind("XDG_CONFIG_HOME=", 0) != 0) {
        variables.push_back(entry);
      }
    }
    std::vector<char*> childEnvironment;
    for (std::string& entry : variables) childEnvironment.push_back(entry.data());
    childEnvironment.push_back(nullptr);
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(output[0]);
      dup2(output[1], STDOUT_FILENO);
      char binary[] = FFX_F12_THEN_ESCAPE;
      char* arguments[] = {binary, nullptr};
      execve(binary, arguments, childEnvironment.data());
      _exit(127);
    }
    close(output[1]);
    std::string said;
    char buffer[512];
    for (ssize_t got; (got = read(output[0], buffer, sizeof buffer)) > 0;) {
      said.append(buffer, static_cast<std::size_t>(got));
    }
    close(output[0]);
    const auto ended = std::chrono::steady_clock::now();
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // From the quit message to the end: the saver's bound, or the hold where it is longer,
    // and the rest of the end.
    const std::size_t at = said.find("quit at ");
    ASSERT_NE(at, std::string::npos) << said;
    const std::chrono::steady_clock::time_point quit(
        std::chrono::nanoseconds(std::stoll(said.substr(at + 8))));
    EXPECT_LT(ended - quit,
              std::chrono::milliseconds(std::max(delayMs, plat::kShotExitLimitMs) + 3000));

    std::vector<std::string> names;
    if (fs::exists(home / "Pictures")) {
      for (const auto& entry : fs::directory_iterator(home / "Pictures")) {
        names.push_back(entry.path().filename().string());
      }
    }
    std::sort(names.begin(), names.end());
    if (names.empty()) continue;
    ASSERT_EQ(names.size(), 2u) << names[0];
    EXPECT_EQ(names[0].substr(0, names[0].size() - 10) + ".png", names[1]) << names[0];
    for (const std::string& name : names) {
      std::vector<std::uint32_t> pixels;
      int width = 0;
      int height = 0;
      std::string error;
      EXPECT_TRUE(
          PNG_ReadPixels((home / "Pictures" / name).string(), &pixels, &width, &height, &error))
          << error;
    }
    ++pairs;
  }
  // The saves that were not held at all are whole by the bound on any machine.
  EXPECT_GE(pairs, 3);
}

}  // namespace
