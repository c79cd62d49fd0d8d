// The Windows calls the program makes (USER32, GDI32, KERNEL32), with their documented
// names, types and values, for platforms without Windows. The layer implements them on
// top of a back end (platform/backend.h).
//
// Widths follow Windows, not this platform's `long`: LONG, DWORD and HRESULT are 32 bits;
// WPARAM, LPARAM and LRESULT are as wide as a pointer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/codes.h"

// Calling conventions: one convention on this platform.
#define WINAPI
#define CALLBACK
#define APIENTRY
#define STDMETHODCALLTYPE

// Scalar types.
typedef int BOOL;
typedef int INT;
typedef unsigned int UINT;
typedef std::uint8_t BYTE;
typedef std::uint16_t WORD;
typedef std::uint32_t DWORD;
typedef std::int32_t LONG;
typedef std::uint32_t ULONG;
typedef std::int32_t HRESULT;
typedef WORD ATOM;
typedef char CHAR;
typedef std::uintptr_t UINT_PTR;
typedef std::intptr_t LONG_PTR;
typedef std::uintptr_t ULONG_PTR;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef void* LPVOID;
typedef void* HANDLE;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef DWORD COLORREF;

#define TRUE 1
#define FALSE 0

// Handles: distinct pointer types, so that one cannot be passed for another.
struct HWND__;
struct HINSTANCE__;
struct HICON__;
struct HBRUSH__;
struct HMENU__;
struct HDC__;
typedef HWND__* HWND;
typedef HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
typedef HICON__* HICON;
typedef HICON HCURSOR;
typedef HBRUSH__* HBRUSH;
typedef HMENU__* HMENU;
typedef HDC__* HDC;

struct POINT {
  LONG x;
  LONG y;
};

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
typedef RECT* LPRECT;

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

// What WM_NCCREATE and WM_CREATE point to in lParam.
struct CREATESTRUCTA {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};

struct WNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
typedef MSG* LPMSG;

// A resource number in place of a resource name.
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define IS_INTRESOURCE(p) ((((ULONG_PTR)(p)) >> 16) == 0)
#define LOWORD(v) ((WORD)(((ULONG_PTR)(v)) & 0xFFFF))
#define HIWORD(v) ((WORD)((((ULONG_PTR)(v)) >> 16) & 0xFFFF))
#define MAKELPARAM(lo, hi) ((LPARAM)(DWORD)(((DWORD)(WORD)(lo)) | (((DWORD)(WORD)(hi)) << 16)))

// Colour references are 0x00BBGGRR; CLR_INVALID is the failure of SetTextColor.
#define CLR_INVALID 0xFFFFFFFFu
#define RGB(r, g, b) \
  ((COLORREF)((DWORD)(BYTE)(r) | ((DWORD)(BYTE)(g) << 8) | ((DWORD)(BYTE)(b) << 16)))
#define GetRValue(c) ((BYTE)((c)&0xFF))
#define GetGValue(c) ((BYTE)(((c) >> 8) & 0xFF))
#define GetBValue(c) ((BYTE)(((c) >> 16) & 0xFF))

#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

// Window messages.
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_SHOWWINDOW 0x0018
#define WM_ACTIVATEAPP 0x001C
#define WM_SETCURSOR 0x0020
#define WM_DISPLAYCHANGE 0x007E
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_SYSCOMMAND 0x0112
#define WM_MOUSEMOVE 0x0200
#define WM_USER 0x0400

// WM_ACTIVATE states.
#define WA_INACTIVE 0
#define WA_ACTIVE 1

// Hit-test code of WM_SETCURSOR: the pointer is over the client area.
#define HTCLIENT 1

// System commands (wParam of WM_SYSCOMMAND).
#define SC_MINIMIZE 0xF020
#define SC_CLOSE 0xF060
#define SC_SCREENSAVE 0xF140
#define SC_MONITORPOWER 0xF170

// PeekMessageA options.
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// ShowWindow commands.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

// Class styles.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002

// Window styles.
#define WS_POPUP 0x80000000u
#define WS_VISIBLE 0x10000000u

// GetSystemMetrics indices.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1

// Standard cursor and icon resources (with a null instance).
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)

// MessageBoxA styles and results.
#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ICONERROR 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONWARNING 0x00000030u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONINFORMATION 0x00000040u
#define IDOK 1
#define IDCANCEL 2

// Background modes of a device context.
#define TRANSPARENT 1
#define OPAQUE 2

// Virtual-key codes, from the layer's one declaration of them. Letters and digits are their
// upper-case ASCII codes ('A', '0').
#define VK_BACK (plat::vk::kBack)
#define VK_TAB (plat::vk::kTab)
#define VK_RETURN (plat::vk::kReturn)
#define VK_SHIFT (plat::vk::kShift)
#define VK_CONTROL (plat::vk::kControl)
#define VK_MENU (plat::vk::kMenu)
#define VK_PAUSE (plat::vk::kPause)
#define VK_CAPITAL (plat::vk::kCapital)
#define VK_ESCAPE (plat::vk::kEscape)
#define VK_SPACE (plat::vk::kSpace)
#define VK_PRIOR (plat::vk::kPrior)
#define VK_NEXT (plat::vk::kNext)
#define VK_END (plat::vk::kEnd)
#define VK_HOME (plat::vk::kHome)
#define VK_LEFT (plat::vk::kLeft)
#define VK_UP (plat::vk::kUp)
#define VK_RIGHT (plat::vk::kRight)
#define VK_DOWN (plat::vk::kDown)
#define VK_INSERT (plat::vk::kInsert)
#define VK_DELETE (plat::vk::kDelete)
#define VK_F1 (plat::vk::kF1)
#define VK_F2 (plat::vk::kF1 + 1)
#define VK_F3 (plat::vk::kF1 + 2)
#define VK_F4 (plat::vk::kF1 + 3)
#define VK_F5 (plat::vk::kF1 + 4)
#define VK_F6 (plat::vk::kF1 + 5)
#define VK_F7 (plat::vk::kF1 + 6)
#define VK_F8 (plat::vk::kF1 + 7)
#define VK_F9 (plat::vk::kF1 + 8)
#define VK_F10 (plat::vk::kF1 + 9)
#define VK_F11 (plat::vk::kF1 + 10)
#define VK_F12 (plat::vk::kF1 + 11)

// The program's entry point, called by the runtime start-up (ffx_runtime_main).
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine,
                   int showCommand);

// KERNEL32
HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName);
DWORD WINAPI GetTickCount();

// USER32: classes and windows
HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR cursorName);
HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR iconName);
ATOM WINAPI RegisterClassA(const WNDCLASSA* windowClass);
HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param);
BOOL WINAPI DestroyWindow(HWND window);
BOOL WINAPI IsWindow(HWND window);
BOOL WINAPI ShowWindow(HWND window, int showCommand);
BOOL WINAPI UpdateWindow(HWND window);
HWND WINAPI SetFocus(HWND window);
HWND WINAPI GetFocus();
HWND WINAPI GetActiveWindow();
LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int WINAPI GetSystemMetrics(int index);

// USER32: messages
BOOL WINAPI PeekMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax,
                         UINT removeMessage);
BOOL WINAPI GetMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax);
BOOL WINAPI TranslateMessage(const MSG* message);
LRESULT WINAPI DispatchMessageA(const MSG* message);
BOOL WINAPI WaitMessage();
BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void WINAPI PostQuitMessage(int exitCode);

// USER32: cursor and message boxes
HCURSOR WINAPI SetCursor(HCURSOR cursor);
int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// GDI32: text on a device context
int WINAPI SetBkMode(HDC dc, int mode);
COLORREF WINAPI SetTextColor(HDC dc, COLORREF color);
BOOL WINAPI TextOutA(HDC dc, int x, int y, LPCSTR text, int length);
