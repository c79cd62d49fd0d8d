// The main window and its procedure: activation, cursor, keys and system commands.
#include "app/window.h"

#include "display/display.h"

HWND g_mainWindow = nullptr;
WPARAM g_active = 0;

namespace {

const char* const CLASS_NAME = "cname";
const char* const WINDOW_NAME = "cname";
// Resource number of the class icon looked up in the program's own module.
constexpr WORD ICON_RESOURCE = 32512;

}  // namespace

int WIN_Init(HINSTANCE instance, int showCommand) {
  WNDCLASSA windowClass;
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(ICON_RESOURCE));
  windowClass.style = CS_VREDRAW | CS_HREDRAW;
  windowClass.lpfnWndProc = WIN_WndProc;
  windowClass.cbClsExtra = 0;
  windowClass.cbWndExtra = 0;
  windowClass.hInstance = instance;
  windowClass.hbrBackground = nullptr;
  windowClass.lpszMenuName = nullptr;
  windowClass.lpszClassName = CLASS_NAME;
  if (RegisterClassA(&windowClass) == 0) {
    return 0;
  }

  const int height = GetSystemMetrics(SM_CYSCREEN);
  const int width = GetSystemMetrics(SM_CXSCREEN);
  g_mainWindow = CreateWindowExA(0, CLASS_NAME, WINDOW_NAME, WS_POPUP, 0, 0, width, height, nullptr,
                                 nullptr, instance, nullptr);
  if (g_mainWindow == nullptr) {
    return 0;
  }

  ShowWindow(g_mainWindow, showCommand);
  UpdateWindow(g_mainWindow);
  SetFocus(g_mainWindow);
  return 1;
}

LRESULT CALLBACK WIN_WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      PostQuitMessage(0);
      break;
    case WM_ACTIVATEAPP:
      g_active = wParam;
      break;
    case WM_SETCURSOR:
      SetCursor(nullptr);
      return 1;
    case WM_KEYDOWN:
      // Escape queues the close request, so the main loop ends the program through the
      // same path as any other close.
      if (wParam == VK_ESCAPE) {
        PostMessageA(window, WM_CLOSE, 0, 0);
      } else if (wParam == VK_SPACE) {
        DDRAW_ToggleFps();
      }
      break;
    case WM_SYSCOMMAND:
      // Refusing these keeps the screen saver and the monitor's power-down from starting.
      if (wParam == SC_SCREENSAVE || wParam == SC_MONITORPOWER) {
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
