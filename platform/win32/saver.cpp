// The Windows executable as a screen saver, started by the system as ffxdemo.scr: /s on the
// whole screen until the person moves, clicks or types; /p in a child window of the
// settings' preview, until that goes away; /c a dialog of the scaling and sampling, saved
// for the user in the registry and used by the next /s and /p.
#include "platform/kit/saver.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/win32/internal.h"
#include "platform/win32/saver_settings.h"

namespace plat::win32 {
namespace {

// Where the settings are kept for the user, and their values' names.
const wchar_t* const kSettingsKey = L"Software\\ffxdemo";
const wchar_t* const kScaleValue = L"Scale";
const wchar_t* const kSmoothValue = L"Smooth";
// Only one running saver: a second /s finds this and ends at once.
const wchar_t* const kRunningMutex = L"ffxdemo screen saver running";
// How often a preview looks whether its parent is still there, in milliseconds.
constexpr UINT_PTR kParentTimer = 1;
constexpr UINT kParentCheckMs = 250;
// How often a running saver looks where the pointer is, besides its moves' messages.
constexpr UINT_PTR kPointerTimer = 2;
constexpr UINT kPointerCheckMs = 50;
// The settings window: its class and its client area's size, in pixels at 96 dots an inch.
const char* const kSettingsClass = "ffxdemo settings";
constexpr int kSettingsWidth = 300;
constexpr int kSettingsHeight = 176;

struct ScaleName {
  const wchar_t* name;
  ScaleMode mode;
  int control;
};
constexpr ScaleName kScales[] = {
    {L"integer", ScaleMode::kInteger, kSettingsInteger},
    {L"aspect", ScaleMode::kAspect, kSettingsAspect},
    {L"stretch", ScaleMode::kStretch, kSettingsStretch},
};

struct SaverState {
  SaverKind kind;       // how the system started the program; kNone: not as a saver
  HWND previewParent;   // /p: the window whose client area the preview covers
  HWND window;          // the program's window, once adopted
  WNDPROC programProc;  // its own procedure, which hears the Escape that ends a saver
  bool pointerSeen;     // /s: the pointer's first place is known
  POINT pointerFirst;   // /s: where the pointer was first seen, on the screen
  bool ending;          // /s: the program has been told to end
  Presentation chosen;  // the settings dialog's choice
};

SaverState saver;

Presentation LoadSettings() {
  Presentation presentation;
  wchar_t name[16];
  DWORD bytes = sizeof name;
  if (RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, kScaleValue, RRF_RT_REG_SZ, nullptr, name,
                   &bytes) == ERROR_SUCCESS) {
    for (const ScaleName& scale : kScales) {
      if (std::wcscmp(name, scale.name) == 0) presentation.scale = scale.mode;
    }
  }
  DWORD smooth = 0;
  bytes = sizeof smooth;
  if (RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, kSmoothValue, RRF_RT_REG_DWORD, nullptr,
                   &smooth, &bytes) == ERROR_SUCCESS &&
      smooth != 0) {
    presentation.sampling = Sampling::kSmooth;
  }
  return presentation;
}

bool SaveSettings(const Presentation& presentation) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const wchar_t* name = kScales[0].name;
  for (const ScaleName& scale : kScales) {
    if (scale.mode == presentation.scale) name = scale.name;
  }
  const DWORD smooth = presentation.sampling == Sampling::kSmooth ? 1 : 0;
  const bool saved =
      RegSetValueExW(key, kScaleValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(name),
                     static_cast<DWORD>((std::wcslen(name) + 1) * sizeof(wchar_t))) ==
          ERROR_SUCCESS &&
      RegSetValueExW(key, kSmoothValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&smooth),
                     sizeof smooth) == ERROR_SUCCESS;
  RegCloseKey(key);
  return saved;
}

HWND Control(HWND parent, const char* type, const char* text, DWORD style, int id, int x, int y,
             int width, int height) {
  return CreateWindowExA(0, type, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

void MakeSettingsControls(HWND window) {
  const HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  const HWND controls[] = {
      Control(window, "BUTTON", "Scaling", BS_GROUPBOX, -1, 10, 6, 280, 96),
      Control(window, "BUTTON", "Whole-number scale, square pixels",
              BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, kSettingsInteger, 20, 24, 260, 20),
      Control(window, "BUTTON", "As large as it fits, keeping its shape", BS_AUTORADIOBUTTON,
              kSettingsAspect, 20, 48, 260, 20),
      Control(window, "BUTTON", "The whole screen", BS_AUTORADIOBUTTON, kSettingsStretch, 20, 72,
              260, 20),
      Control(window, "BUTTON", "Smooth pixels", BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP,
              kSettingsSmooth, 20, 110, 260, 20),
      Control(window, "BUTTON", "OK", BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, IDOK, 120, 142, 80,
              24),
      Control(window, "BUTTON", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 210, 142, 80, 24),
  };
  for (const HWND control : controls)
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  for (const ScaleName& scale : kScales) {
    CheckDlgButton(window, scale.control,
                   scale.mode == saver.chosen.scale ? BST_CHECKED : BST_UNCHECKED);
  }
  CheckDlgButton(window, kSettingsSmooth,
                 saver.chosen.sampling == Sampling::kSmooth ? BST_CHECKED : BST_UNCHECKED);
}

LRESULT CALLBACK SettingsProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      MakeSettingsControls(window);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        for (const ScaleName& scale : kScales) {
          if (IsDlgButtonChecked(window, scale.control) == BST_CHECKED) {
            saver.chosen.scale = scale.mode;
          }
        }
        saver.chosen.sampling = IsDlgButtonChecked(window, kSettingsSmooth) == BST_CHECKED
                                    ? Sampling::kSmooth
                                    : Sampling::kSharp;
        if (!SaveSettings(saver.chosen)) {
          MessageBoxA(window, "The settings could not be saved in the registry.", kSettingsTitle,
                      MB_OK | MB_ICONWARNING);
        }
        DestroyWindow(window);
      } else if (LOWORD(wParam) == IDCANCEL) {
        DestroyWindow(window);
      }
      return 0;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

int RunSettings(HWND owner) {
  saver.chosen = LoadSettings();
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = SettingsProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kSettingsClass;
  if (RegisterClassA(&windowClass) == 0) return 1;
  constexpr DWORD kStyle = WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  RECT outer{0, 0, kSettingsWidth, kSettingsHeight};
  AdjustWindowRectEx(&outer, kStyle, FALSE, WS_EX_DLGMODALFRAME);
  const HWND window =
      CreateWindowExA(WS_EX_DLGMODALFRAME, kSettingsClass, kSettingsTitle, kStyle, CW_USEDEFAULT,
                      CW_USEDEFAULT, outer.right - outer.left, outer.bottom - outer.top, owner,
                      nullptr, windowClass.hInstance, nullptr);
  if (window == nullptr) return 1;
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (IsDialogMessageA(window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}

void PlacePreview() {
  RECT area;
  if (!GetClientRect(saver.previewParent, &area)) return;
  SetWindowPos(saver.window, HWND_TOP, 0, 0, area.right - area.left, area.bottom - area.top,
               SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

// The program's own way out: it hears Escape, once.
void EndSaver() {
  if (saver.ending) return;
  saver.ending = true;
  CallWindowProcA(saver.programProc, saver.window, WM_KEYDOWN, VK_ESCAPE, 1);
}

void LookAtPointer() {
  POINT now;
  if (!GetCursorPos(&now)) return;
  if (!saver.pointerSeen) {
    saver.pointerSeen = true;
    saver.pointerFirst = now;
  } else if (SaverPointerMoved(now.x - saver.pointerFirst.x, now.y - saver.pointerFirst.y)) {
    EndSaver();
  }
}

bool RunningMessage(UINT message, WPARAM wParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam != kPointerTimer) return false;
      LookAtPointer();
      return true;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
      EndSaver();
      return true;
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_SYSCHAR:
      return true;
    case WM_MOUSEMOVE:
      LookAtPointer();
      return true;
    default:
      return false;
  }
}

bool PreviewMessage(HWND window, UINT message, WPARAM wParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam != kParentTimer) return false;
      if (!IsWindow(saver.previewParent)) PostMessageA(window, WM_CLOSE, 0, 0);
      return true;
    case WM_ACTIVATEAPP:
      // A preview draws whichever program is active.
      return wParam == FALSE;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_SYSCHAR:
      return true;
    default:
      return false;
  }
}

}  // namespace

int SaverStart(const SaverTarget& target, StartOptions& options, int& showCommand,
               std::string& error) {
  saver.kind = target.kind;
  switch (target.kind) {
    case SaverKind::kSettings:
      return RunSettings(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(target.window)));
    case SaverKind::kPreview: {
      const HWND parent = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(target.window));
      if (!IsWindow(parent)) {
        error = "ffxdemo: '" + target.named + "': no window " + std::to_string(target.window) +
                " to preview in";
        return kOptionsExitCode;
      }
      saver.previewParent = parent;
      options.window = true;
      // Never shown on its own: its window is shown once it is the preview's child.
      showCommand = SW_HIDE;
      break;
    }
    case SaverKind::kRun:
      // Held until the process ends.
      if (CreateMutexW(nullptr, FALSE, kRunningMutex) != nullptr &&
          GetLastError() == ERROR_ALREADY_EXISTS) {
        return 0;
      }
      options.window = false;
      break;
    default:
      error = "ffxdemo: '" + target.named + "': not a screen saver's argument on Windows";
      return kOptionsExitCode;
  }
  options.presentation = LoadSettings();
  return -1;
}

void SaverAdopt(HWND window, WNDPROC programProc) {
  if (saver.kind != SaverKind::kRun && saver.kind != SaverKind::kPreview) return;
  saver.window = window;
  saver.programProc = programProc;
  if (saver.kind == SaverKind::kRun) {
    LookAtPointer();
    SetTimer(window, kPointerTimer, kPointerCheckMs, nullptr);
  }
  if (saver.kind == SaverKind::kPreview) {
    SetWindowLongPtrA(window, GWL_STYLE, WS_CHILD | WS_VISIBLE);
    SetParent(window, saver.previewParent);
    PlacePreview();
    SetTimer(window, kParentTimer, kParentCheckMs, nullptr);
    // Never the active window, yet drawing as if it were.
    CallWindowProcA(programProc, window, WM_ACTIVATEAPP, TRUE, 0);
  }
}

bool SaverPlacePreview() {
  if (saver.kind != SaverKind::kPreview || saver.window == nullptr) return false;
  PlacePreview();
  return true;
}

bool SaverMessage(HWND window, UINT message, WPARAM wParam) {
  if (saver.window == nullptr) return false;
  if (saver.kind == SaverKind::kRun) return RunningMessage(message, wParam);
  if (saver.kind == SaverKind::kPreview) return PreviewMessage(window, message, wParam);
  return false;
}

}  // namespace plat::win32
