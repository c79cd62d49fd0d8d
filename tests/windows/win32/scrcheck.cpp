// scrcheck: the system's side of the screen saver, as Windows' settings drive ffxdemo.scr.
//
//   scrcheck preview SCR MS
//     Makes a parent window whose client area is 152 x 112, as the settings' preview is, runs
//     "SCR /p HWND", and once the saver's child window covers that client area prints
//     "preview at X Y W H" (the client area on the screen). After MS more milliseconds it
//     destroys the parent and prints how the saver ended. Exit code 0 when the child came
//     and the saver ended by itself with 0 within two seconds of its parent's end.
//   scrcheck settings SCR SCALE SMOOTH
//     Runs "SCR /c", chooses SCALE (integer, aspect, stretch) and SMOOTH (0 or 1) in its
//     dialog and presses OK. Exit code 0 when the dialog came and the saver ended with 0.
//   scrcheck move DX DY
//     Moves the pointer by DX, DY pixels through the system, as a person's mouse does (under
//     Wine, X pointer moves of other clients do not reach a full-screen program's view of
//     the pointer). Prints where it went; exit code 0 when it got there.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win32/saver_settings.h"

namespace {

constexpr int kPreviewWidth = 152;
constexpr int kPreviewHeight = 112;
constexpr int kPreviewLeft = 100;  // where its client area goes, on the screen
constexpr int kPreviewTop = 100;
constexpr DWORD kComeMs = 30000;  // for the saver's window to come
constexpr DWORD kEndMs = 2000;    // for the saver to end by itself
constexpr DWORD kLongestMs = 60000;

void PumpFor(DWORD ms) {
  const DWORD start = GetTickCount();
  for (DWORD elapsed = 0; elapsed < ms; elapsed = GetTickCount() - start) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - elapsed, QS_ALLINPUT);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
}

bool Start(const std::string& line, PROCESS_INFORMATION& process) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  std::string command = line;
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    std::printf("could not start %s (%lu)\n", line.c_str(), GetLastError());
    return false;
  }
  return true;
}

// Waits for the process, pumping this one's messages; its exit code, or -1 if it goes on.
long EndOf(const PROCESS_INFORMATION& process, DWORD ms) {
  const DWORD start = GetTickCount();
  while (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
    if (GetTickCount() - start > ms) return -1;
    PumpFor(50);
  }
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  return static_cast<long>(code);
}

int Preview(const char* scr, DWORD ms) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = "scrcheck preview";
  RegisterClassA(&windowClass);
  RECT outer{kPreviewLeft, kPreviewTop, kPreviewLeft + kPreviewWidth, kPreviewTop + kPreviewHeight};
  AdjustWindowRectEx(&outer, WS_POPUP | WS_BORDER, FALSE, 0);
  const HWND parent = CreateWindowExA(WS_EX_TOPMOST, windowClass.lpszClassName, "scrcheck preview",
                                      WS_POPUP | WS_BORDER | WS_VISIBLE, outer.left, outer.top,
                                      outer.right - outer.left, outer.bottom - outer.top, nullptr,
                                      nullptr, windowClass.hInstance, nullptr);
  if (parent == nullptr) return 1;
  PumpFor(200);
  PROCESS_INFORMATION process{};
  if (!Start(std::string("\"") + scr + "\" /p " +
                 std::to_string(reinterpret_cast<std::uintptr_t>(parent)),
             process)) {
    return 1;
  }
  HWND child = nullptr;
  RECT area{};
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < kComeMs) {
    child = FindWindowExA(parent, nullptr, nullptr, nullptr);
    if (child != nullptr && IsWindowVisible(child) && GetClientRect(child, &area) &&
        area.right == kPreviewWidth && area.bottom == kPreviewHeight) {
      break;
    }
    child = nullptr;
    if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) break;
    PumpFor(100);
  }
  if (child == nullptr) {
    std::printf("no child window of %d x %d came (saver ended: %ld)\n", kPreviewWidth,
                kPreviewHeight, EndOf(process, 0));
    TerminateProcess(process.hProcess, 1);
    return 1;
  }
  POINT corner{0, 0};
  ClientToScreen(child, &corner);
  std::printf("preview at %ld %ld %d %d\n", corner.x, corner.y, kPreviewWidth, kPreviewHeight);
  std::fflush(stdout);
  PumpFor(ms < kLongestMs ? ms : kLongestMs);
  DestroyWindow(parent);
  const long code = EndOf(process, kEndMs);
  if (code < 0) {
    std::printf("the saver goes on %lu ms after its parent was destroyed\n", kEndMs);
    TerminateProcess(process.hProcess, 1);
    return 1;
  }
  std::printf("the saver ended with %ld once its parent was destroyed\n", code);
  return code == 0 ? 0 : 1;
}

int Settings(const char* scr, const char* scale, bool smooth) {
  int choice = 0;
  if (std::strcmp(scale, "integer") == 0) choice = plat::win32::kSettingsInteger;
  if (std::strcmp(scale, "aspect") == 0) choice = plat::win32::kSettingsAspect;
  if (std::strcmp(scale, "stretch") == 0) choice = plat::win32::kSettingsStretch;
  if (choice == 0) return 2;
  PROCESS_INFORMATION process{};
  if (!Start(std::string("\"") + scr + "\" /c", process)) return 1;
  HWND dialog = nullptr;
  const DWORD start = GetTickCount();
  while (dialog == nullptr && GetTickCount() - start < kComeMs) {
    dialog = FindWindowA(nullptr, plat::win32::kSettingsTitle);
    if (dialog == nullptr) PumpFor(100);
  }
  if (dialog == nullptr) {
    std::printf("no settings dialog came\n");
    TerminateProcess(process.hProcess, 1);
    return 1;
  }
  SendMessageA(GetDlgItem(dialog, choice), BM_CLICK, 0, 0);
  const bool checked = IsDlgButtonChecked(dialog, plat::win32::kSettingsSmooth) == BST_CHECKED;
  if (checked != smooth)
    SendMessageA(GetDlgItem(dialog, plat::win32::kSettingsSmooth), BM_CLICK, 0, 0);
  SendMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
  const long code = EndOf(process, kComeMs);
  std::printf("chose %s, %s; the settings ended with %ld\n", scale, smooth ? "smooth" : "sharp",
              code);
  return code == 0 ? 0 : 1;
}

}  // namespace

int Move(int dx, int dy) {
  POINT from;
  if (!GetCursorPos(&from) || !SetCursorPos(from.x + dx, from.y + dy)) return 1;
  POINT to{0, 0};
  GetCursorPos(&to);
  std::printf("the pointer moved from (%ld, %ld) to (%ld, %ld)\n", from.x, from.y, to.x, to.y);
  return to.x == from.x + dx && to.y == from.y + dy ? 0 : 1;
}

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "move") == 0) {
    return Move(std::atoi(argv[2]), std::atoi(argv[3]));
  }
  if (argc == 4 && std::strcmp(argv[1], "preview") == 0) {
    return Preview(argv[2], static_cast<DWORD>(std::strtoul(argv[3], nullptr, 10)));
  }
  if (argc == 5 && std::strcmp(argv[1], "settings") == 0) {
    return Settings(argv[2], argv[3], std::strcmp(argv[4], "1") == 0);
  }
  std::fprintf(stderr,
               "usage: scrcheck preview SCR MS | scrcheck settings SCR SCALE SMOOTH | scrcheck "
               "move DX DY\n");
  return 2;
}
