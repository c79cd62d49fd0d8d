// The program's DirectDraw on Windows: DirectDrawCreateEx hands out our object instead of
// the system's. It emulates any mode that the desktop can hold at the desktop's depth of
// 32 bits, without changing the display's own mode: the mode's surfaces are ours
// (surface.cpp), and each flip shows them on the whole screen through the real DirectDraw
// (present.cpp). USER32, GDI32 and KERNEL32 stay the system's.
#include <cstring>

#include "platform/win32/internal.h"

namespace plat::win32 {
namespace {

emulated::DisplayState display;

class DirectDraw final : public IDirectDraw7 {
 public:
  // IUnknown
  STDMETHOD(QueryInterface)(REFIID iid, void** object) override {
    return QueryOne<IDirectDraw7>(this, IID_IDirectDraw7, iid, object);
  }
  STDMETHOD_(ULONG, AddRef)() override { return ++display.references; }
  // The object lives as long as the process; a release only counts.
  STDMETHOD_(ULONG, Release)() override {
    if (display.references > 0) --display.references;
    return display.references;
  }

  // What the program uses.
  STDMETHOD(SetCooperativeLevel)(HWND window, DWORD flags) override {
    if (const HRESULT refused =
            emulated::CheckCooperativeLevel(flags, window != nullptr, IsWindow(window) != FALSE)) {
      return refused;
    }
    const bool fullscreen = (flags & DDSCL_FULLSCREEN) != 0;
    const HRESULT result = ScreenSetCooperativeLevel(window, flags);
    if (result != DD_OK) return result;
    display.levelSet = true;
    display.exclusive = fullscreen;
    return DD_OK;
  }
  // The display's own mode is kept: a mode is "set" when the desktop can show it, scaled.
  STDMETHOD(SetDisplayMode)
  (DWORD width, DWORD height, DWORD bitsPerPixel, DWORD refreshRate, DWORD flags) override {
    if (const HRESULT refused = emulated::CheckDisplayMode(display.exclusive, width, height,
                                                           bitsPerPixel, refreshRate, flags)) {
      return refused;
    }
    DesktopMode desktop;
    const HRESULT result = ScreenDesktopMode(desktop);
    if (result != DD_OK) return result;
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    if (!desktop.rgb32 || w > desktop.width || h > desktop.height) return DDERR_INVALIDMODE;
    // Surfaces made for another size do not survive a mode change.
    if (ChainExists() && !ChainSizeIs(w, h)) LoseChain();
    display.modeWidth = w;
    display.modeHeight = h;
    return DD_OK;
  }
  STDMETHOD(CreateSurface)
  (LPDDSURFACEDESC2 description, LPDIRECTDRAWSURFACE7* surface, IUnknown* outer) override {
    if (const HRESULT refused = emulated::CheckCreateSurface(description, surface, outer, display,
                                                             ChainExists(), emulated::NoFault)) {
      return refused;
    }

    int width = display.modeWidth;
    int height = display.modeHeight;
    if (width == 0 || height == 0) {
      DesktopMode desktop;
      const HRESULT result = ScreenDesktopMode(desktop);
      if (result != DD_OK) return result;
      width = desktop.width;
      height = desktop.height;
    }
    const HRESULT result = ScreenCreateChain(width, height);
    if (result != DD_OK) return result;
    return CreateChain(width, height, surface);
  }

  // What a program may ask about the display.
  STDMETHOD(GetDisplayMode)(LPDDSURFACEDESC2 description) override {
    if (description == nullptr || description->dwSize != sizeof(DDSURFACEDESC2)) {
      return DDERR_INVALIDPARAMS;
    }
    DesktopMode desktop;
    const HRESULT result = ScreenDesktopMode(desktop);
    if (result != DD_OK) return result;
    const bool emulated = display.modeWidth != 0;
    std::memset(description, 0, sizeof *description);
    description->dwSize = sizeof *description;
    description->dwFlags =
        DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_REFRESHRATE;
    description->dwWidth = static_cast<DWORD>(emulated ? display.modeWidth : desktop.width);
    description->dwHeight = static_cast<DWORD>(emulated ? display.modeHeight : desktop.height);
    description->lPitch = static_cast<LONG>(description->dwWidth * kBytesPerPixel);
    // The emulated mode's flips come at its own rate, whatever the display's.
    description->dwRefreshRate = emulated ? emulated::kModeRefreshHz : desktop.refreshHz;
    DescribePixels(description->ddpfPixelFormat);
    return DD_OK;
  }
  // Nothing was changed on the display; the emulated mode ends.
  STDMETHOD(RestoreDisplayMode)() override {
    display.modeWidth = 0;
    display.modeHeight = 0;
    return DD_OK;
  }
  STDMETHOD(RestoreAllSurfaces)() override { return RestoreChain(); }
  STDMETHOD(TestCooperativeLevel)() override { return ScreenTestCooperativeLevel(); }
  STDMETHOD(GetMonitorFrequency)(LPDWORD hertz) override {
    if (hertz == nullptr) return DDERR_INVALIDPARAMS;
    return ScreenMonitorFrequency(hertz);
  }
  STDMETHOD(WaitForVerticalBlank)(DWORD flags, HANDLE event) override {
    return ScreenWaitForVerticalBlank(flags, event);
  }
  STDMETHOD(Initialize)(GUID*) override { return DDERR_ALREADYINITIALIZED; }

  // The rest of the interface: nothing the emulated mode offers.
  STDMETHOD(Compact)() override { return DDERR_UNSUPPORTED; }
  STDMETHOD(CreateClipper)(DWORD, LPDIRECTDRAWCLIPPER*, IUnknown*) override {
    return DDERR_UNSUPPORTED;
  }
  STDMETHOD(CreatePalette)(DWORD, LPPALETTEENTRY, LPDIRECTDRAWPALETTE*, IUnknown*) override {
    return DDERR_UNSUPPORTED;
  }
  STDMETHOD(DuplicateSurface)(LPDIRECTDRAWSURFACE7, LPDIRECTDRAWSURFACE7*) override {
    return DDERR_UNSUPPORTED;
  }
  STDMETHOD(EnumDisplayModes)(DWORD, LPDDSURFACEDESC2, LPVOID, LPDDENUMMODESCALLBACK2) override {
    return DDERR_UNSUPPORTED;
  }
  STDMETHOD(EnumSurfaces)(DWORD, LPDDSURFACEDESC2, LPVOID, LPDDENUMSURFACESCALLBACK7) override {
    return DDERR_UNSUPPORTED;
  }
  STDMETHOD(FlipToGDISurface)() override { return DDERR_UNSUPPORTED; }
  STDMETHOD(GetCaps)(LPDDCAPS, LPDDCAPS) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(GetFourCCCodes)(LPDWORD, LPDWORD) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(GetGDISurface)(LPDIRECTDRAWSURFACE7*) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(GetScanLine)(LPDWORD) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(GetVerticalBlankStatus)(WINBOOL*) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(GetAvailableVidMem)(LPDDSCAPS2, LPDWORD, LPDWORD) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(GetSurfaceFromDC)(HDC, LPDIRECTDRAWSURFACE7*) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(GetDeviceIdentifier)(LPDDDEVICEIDENTIFIER2, DWORD) override {
    return DDERR_UNSUPPORTED;
  }
  STDMETHOD(StartModeTest)(LPSIZE, DWORD, DWORD) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(EvaluateMode)(DWORD, DWORD*) override { return DDERR_UNSUPPORTED; }
};

DirectDraw directDraw;

}  // namespace
}  // namespace plat::win32

// Declared by the system's <ddraw.h> without an import attribute, so this definition is
// what the program links; the system's own is reached through ScreenOpen.
HRESULT WINAPI DirectDrawCreateEx(GUID* driver, LPVOID* object, REFIID iid, IUnknown* outer) {
  using namespace plat::win32;
  if (const HRESULT refused =
          plat::emulated::CheckCreateDirectDraw(driver, object, iid, outer, IID_IDirectDraw7)) {
    return refused;
  }
  const HRESULT result = ScreenOpen();
  if (result != DD_OK) return result;
  ++display.references;
  *object = static_cast<IDirectDraw7*>(&directDraw);
  return DD_OK;
}
