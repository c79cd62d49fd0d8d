// Placeholder bodies so that everything links while the layer is written.
#include "platform/backend.h"
#include "platform/layer/layer.h"

// Gives the Windows calls, DirectDrawCreateEx and the layer's own functions fixed answers: mostly
// failure, null or zero, with no back end asked and no argument read. Nothing passes from one call
// to another, so a class or window is refused however often it is asked for. windows.cpp and
// seam.cpp define many of the same functions, so linking them together with these bodies gives
// duplicate definitions.
const IID IID_IDirectDraw7 = {
    0x15e65ec0, 0x3b9c, 0x11d2, {0xb9, 0x2f, 0x00, 0x60, 0x97, 0x97, 0xea, 0x5b}};
const IID IID_IDirectDrawSurface7 = {
    0x06675a80, 0x3b9b, 0x11d2, {0xb9, 0x2f, 0x00, 0x60, 0x97, 0x97, 0xea, 0x5b}};

HMODULE WINAPI GetModuleHandleA(LPCSTR) { return nullptr; }
// The clock stands still: the difference of two readings is 0, so a loop that waits for time to
// pass does not end.
DWORD WINAPI GetTickCount() { return 0; }
HCURSOR WINAPI LoadCursorA(HINSTANCE, LPCSTR) { return nullptr; }
HICON WINAPI LoadIconA(HINSTANCE, LPCSTR) { return nullptr; }
ATOM WINAPI RegisterClassA(const WNDCLASSA*) { return 0; }
HWND WINAPI CreateWindowExA(DWORD, LPCSTR, LPCSTR, DWORD, int, int, int, int, HWND, HMENU,
                            HINSTANCE, LPVOID) {
  return nullptr;
}
BOOL WINAPI DestroyWindow(HWND) { return FALSE; }
BOOL WINAPI IsWindow(HWND) { return FALSE; }
BOOL WINAPI ShowWindow(HWND, int) { return FALSE; }
BOOL WINAPI UpdateWindow(HWND) { return FALSE; }
HWND WINAPI SetFocus(HWND) { return nullptr; }
HWND WINAPI GetFocus() { return nullptr; }
HWND WINAPI GetActiveWindow() { return nullptr; }
LRESULT WINAPI DefWindowProcA(HWND, UINT, WPARAM, LPARAM) { return 0; }
int WINAPI GetSystemMetrics(int) { return 0; }
BOOL WINAPI PeekMessageA(LPMSG, HWND, UINT, UINT, UINT) { return FALSE; }
// FALSE is also the answer for WM_QUIT, so the usual message loop ends at its first call.
BOOL WINAPI GetMessageA(LPMSG, HWND, UINT, UINT) { return FALSE; }
BOOL WINAPI TranslateMessage(const MSG*) { return FALSE; }
LRESULT WINAPI DispatchMessageA(const MSG*) { return 0; }
BOOL WINAPI WaitMessage() { return FALSE; }
BOOL WINAPI PostMessageA(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
LRESULT WINAPI SendMessageA(HWND, UINT, WPARAM, LPARAM) { return 0; }
void WINAPI PostQuitMessage(int) {}
HCURSOR WINAPI SetCursor(HCURSOR) { return nullptr; }
int WINAPI MessageBoxA(HWND, LPCSTR, LPCSTR, UINT) { return IDOK; }
int WINAPI SetBkMode(HDC, int) { return 0; }
COLORREF WINAPI SetTextColor(HDC, COLORREF) { return 0; }
BOOL WINAPI TextOutA(HDC, int, int, LPCSTR, int) { return FALSE; }
// Fails without writing through the second argument, so the caller's pointer keeps the value it
// had.
HRESULT WINAPI DirectDrawCreateEx(GUID*, LPVOID*, REFIID, IUnknown*) { return DDERR_GENERIC; }

namespace plat {
namespace {
CallCounts counts;
}
// Every call refers to the same object, whose counters stay 0.
const CallCounts& Counts() { return counts; }
HWND MainWindow() { return nullptr; }
bool MessagePending() { return false; }
HWND MessageBoxOwner() { return nullptr; }
void LoseSurfaces() {}
bool ScreenSaverRefused() { return false; }
void ResetLayer() {}
void QueueInput(const InputEvent&) {}
}  // namespace plat
