// The DirectDraw rules that both of our layers keep alike: the one over the back ends
// (layer/) and the Windows executable's over the system's DirectDraw (win32/). Both make
// the object, take the cooperative level and set the emulated mode by the same checks, hold
// the flip chain's surfaces in memory of their own, 32-bit XRGB, and check each call's
// arguments the same way, in the same order, so that the program meets the same answers on
// every platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/platform.h"

namespace plat::emulated {

// Every surface holds 32-bit 0x00RRGGBB pixels; the emulated mode has this depth only.
inline constexpr int kBytesPerPixel = 4;
inline constexpr DWORD kBitsPerPixel = 32;
inline constexpr DWORD kRedMask = 0x00FF0000u;
inline constexpr DWORD kGreenMask = 0x0000FF00u;
inline constexpr DWORD kBlueMask = 0x000000FFu;
// Capabilities by which GetAttachedSurface may name the other surface of the chain.
inline constexpr DWORD kChainCaps = DDSCAPS_BACKBUFFER | DDSCAPS_FRONTBUFFER |
                                    DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX |
                                    DDSCAPS_VIDEOMEMORY | DDSCAPS_SYSTEMMEMORY;

// The emulated mode's refresh rate: its flips are paced to 60 a second whatever the display
// refreshes at.
inline constexpr DWORD kModeRefreshHz = 60;
// The largest width or height SetDisplayMode takes.
inline constexpr DWORD kLargestModeSide = 0x7FFF;
// The one mode SetDisplayMode's standard VGA flag may ask for.
inline constexpr DWORD kVgaModeWidth = 320;
inline constexpr DWORD kVgaModeHeight = 200;
inline constexpr DWORD kVgaModeBits = 8;

// DirectDrawCreateEx's checks before an object is made; *object is cleared first. The one
// object offered is IDirectDraw7 of the default display: no driver, or the default one's
// hardware-only or emulation-only identifier. Any other identifier names no driver of ours.
inline HRESULT CheckCreateDirectDraw(const GUID* driver, void** object, REFIID iid,
                                     const IUnknown* outer, REFIID offered) {
  if (object == nullptr) return DDERR_INVALIDPARAMS;
  *object = nullptr;
  if (iid != offered) return DDERR_INVALIDPARAMS;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  const GUID* const hardwareOnly = reinterpret_cast<const GUID*>(DDCREATE_HARDWAREONLY);
  const GUID* const emulationOnly = reinterpret_cast<const GUID*>(DDCREATE_EMULATIONONLY);
  if (driver != nullptr && driver != hardwareOnly && driver != emulationOnly) {
    return DDERR_INVALIDDIRECTDRAWGUID;
  }
  return DD_OK;
}

// SetCooperativeLevel's checks: either the normal level, or full-screen and exclusive
// together (mode X only with those); the exclusive level needs the program's window, the
// normal one takes any window or none.
inline HRESULT CheckCooperativeLevel(DWORD flags, bool windowGiven, bool windowValid) {
  const bool fullscreen = (flags & DDSCL_FULLSCREEN) != 0;
  const bool exclusive = (flags & DDSCL_EXCLUSIVE) != 0;
  const bool normal = (flags & DDSCL_NORMAL) != 0;
  const bool modeX = (flags & DDSCL_ALLOWMODEX) != 0;
  if (fullscreen != exclusive || normal == exclusive) return DDERR_INVALIDPARAMS;
  if (modeX && !exclusive) return DDERR_INVALIDPARAMS;
  if (windowGiven && !windowValid) return DDERR_INVALIDPARAMS;
  if (exclusive && !windowGiven) return DDERR_INVALIDPARAMS;
  return DD_OK;
}

// SetDisplayMode's checks before the display is asked whether it can show the mode: the
// exclusive level, the arguments, then what the emulation offers: 32 bits a pixel, at its
// own rate or the default one. The standard VGA flag is for 320 x 200 at 8 bits only.
inline HRESULT CheckDisplayMode(bool exclusive, DWORD width, DWORD height, DWORD bitsPerPixel,
                                DWORD refreshRate, DWORD flags) {
  if (!exclusive) return DDERR_NOEXCLUSIVEMODE;
  if (width == 0 || height == 0 || width > kLargestModeSide || height > kLargestModeSide) {
    return DDERR_INVALIDPARAMS;
  }
  if ((flags & ~static_cast<DWORD>(DDSDM_STANDARDVGAMODE)) != 0) return DDERR_INVALIDPARAMS;
  const bool vga =
      width == kVgaModeWidth && height == kVgaModeHeight && bitsPerPixel == kVgaModeBits;
  if ((flags & DDSDM_STANDARDVGAMODE) != 0 && !vga) return DDERR_INVALIDPARAMS;
  if (bitsPerPixel != kBitsPerPixel) return DDERR_INVALIDMODE;
  if (refreshRate != 0 && refreshRate != kModeRefreshHz) return DDERR_INVALIDMODE;
  return DD_OK;
}

// IUnknown's interface identifier, which every object answers to.
inline const IID kUnknownIid = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// Answers QueryInterface for `self`, an object of ours that offers the one interface
// `offered` (and IUnknown).
template <typename Interface>
HRESULT QueryOne(Interface* self, REFIID offered, REFIID iid, void** object) {
  if (object == nullptr) return DDERR_INVALIDPARAMS;
  if (iid != offered && iid != kUnknownIid) {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  self->AddRef();
  *object = self;
  return DD_OK;
}

// The request for the flip chain both layers give: the primary surface with one back buffer.
inline DDSURFACEDESC2 FlipChainRequest() {
  DDSURFACEDESC2 description;
  std::memset(&description, 0, sizeof description);
  description.dwSize = sizeof description;
  description.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  description.dwBackBufferCount = 1;
  description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  return description;
}

// The state of the DirectDraw object both layers keep.
struct DisplayState {
  bool levelSet;   // SetCooperativeLevel succeeded
  bool exclusive;  // full-screen exclusive control was taken
  int modeWidth;   // the display mode set, 0 x 0 before any
  int modeHeight;
  ULONG references;  // AddRef minus Release of the DirectDraw object
};

// Where a layer may fail a call on purpose (the headless back end's faults), after the checks
// of the arguments and the surface's loss; the Windows layer has none.
inline HRESULT NoFault() { return DD_OK; }

// CreateSurface's checks before anything is made: the arguments, the cooperative level, what
// is asked for, then whether the one chain offered is still to be made. Only the primary
// surface with one back buffer is offered, at the mode's size.
template <typename Fault>
HRESULT CheckCreateSurface(const DDSURFACEDESC2* description, LPDIRECTDRAWSURFACE7* surface,
                           const IUnknown* outer, const DisplayState& display, bool chainExists,
                           Fault fault) {
  if (surface != nullptr) *surface = nullptr;
  if (description == nullptr || surface == nullptr ||
      description->dwSize != sizeof(DDSURFACEDESC2)) {
    return DDERR_INVALIDPARAMS;
  }
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  if (!display.levelSet) return DDERR_NOCOOPERATIVELEVELSET;
  const DWORD flags = description->dwFlags;
  const DWORD caps = description->ddsCaps.dwCaps;
  if ((flags & DDSD_CAPS) == 0) return DDERR_INVALIDPARAMS;
  if ((caps & DDSCAPS_PRIMARYSURFACE) == 0) return DDERR_INVALIDCAPS;
  // The primary surface takes the mode's size and format.
  if ((flags & (DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT)) != 0) return DDERR_INVALIDPARAMS;
  if ((caps & DDSCAPS_FLIP) == 0) return DDERR_UNSUPPORTED;
  if ((caps & DDSCAPS_COMPLEX) == 0) return DDERR_INVALIDCAPS;
  if ((flags & DDSD_BACKBUFFERCOUNT) == 0 || description->dwBackBufferCount == 0) {
    return DDERR_INVALIDPARAMS;
  }
  if (description->dwBackBufferCount != 1) return DDERR_UNSUPPORTED;
  if (!display.exclusive) return DDERR_NOEXCLUSIVEMODE;
  if (chainExists) return DDERR_UNSUPPORTED;
  return fault();
}

// Whether the capabilities asked for name the chain's other surface, seen from the primary
// surface (its back buffer) or from the back buffer (the primary surface).
inline bool NamesOtherSurface(bool primary, const DDSCAPS2& caps) {
  const DWORD wanted = primary ? DDSCAPS_BACKBUFFER : DDSCAPS_FRONTBUFFER | DDSCAPS_PRIMARYSURFACE;
  return (caps.dwCaps & wanted) != 0 && (caps.dwCaps & ~kChainCaps) == 0;
}

// GetAttachedSurface's checks; *surface is cleared first. DD_OK: the other surface of the
// chain is the answer.
template <typename Fault>
HRESULT CheckAttachedSurface(const DDSCAPS2* caps, LPDIRECTDRAWSURFACE7* surface, bool primary,
                             Fault fault) {
  if (surface != nullptr) *surface = nullptr;
  if (caps == nullptr || surface == nullptr) return DDERR_INVALIDPARAMS;
  if (const HRESULT failed = fault()) return failed;
  return NamesOtherSurface(primary, *caps) ? DD_OK : DDERR_NOTFOUND;
}

// Lock's checks: a description of the right size, and a rectangle (if any) that is not empty
// and lies inside the surface; then the chain's loss, then the surface's own lock or device
// context.
template <typename Fault>
HRESULT CheckLock(const RECT* rect, const DDSURFACEDESC2* description, int width, int height,
                  bool lost, bool busy, Fault fault) {
  if (description == nullptr || description->dwSize != sizeof(DDSURFACEDESC2)) {
    return DDERR_INVALIDPARAMS;
  }
  if (rect != nullptr &&
      (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
       rect->right > width || rect->bottom > height)) {
    return DDERR_INVALIDPARAMS;
  }
  if (lost) return DDERR_SURFACELOST;
  if (const HRESULT failed = fault()) return failed;
  return busy ? DDERR_SURFACEBUSY : DD_OK;
}

// GetDC's checks; *dc is cleared first.
template <typename Fault>
HRESULT CheckGetDC(HDC* dc, bool lost, bool dcOut, bool locked, Fault fault) {
  if (dc == nullptr) return DDERR_INVALIDPARAMS;
  *dc = nullptr;
  if (lost) return DDERR_SURFACELOST;
  if (const HRESULT failed = fault()) return failed;
  if (dcOut) return DDERR_DCALREADYCREATED;
  return locked ? DDERR_SURFACEBUSY : DD_OK;
}

// Flip's checks: only the primary surface flips, onto its back buffer (named or not); then
// the chain's loss, then either surface locked or drawn on through a device context.
template <typename Fault>
HRESULT CheckFlip(bool primary, bool targetIsOther, bool lost, bool busy, Fault fault) {
  if (!primary) return DDERR_NOTFLIPPABLE;
  if (!targetIsOther) return DDERR_INVALIDPARAMS;
  if (lost) return DDERR_SURFACELOST;
  if (const HRESULT failed = fault()) return failed;
  return busy ? DDERR_SURFACEBUSY : DD_OK;
}

// The first byte a lock of `rect` (or of the whole surface) hands out.
inline std::uint8_t* LockStart(std::uint8_t* pixels, const RECT* rect, int pitch) {
  if (rect == nullptr) return pixels;
  return pixels + static_cast<std::ptrdiff_t>(rect->top) * pitch +
         static_cast<std::ptrdiff_t>(rect->left) * kBytesPerPixel;
}

inline void DescribePixels(DDPIXELFORMAT& format) {
  std::memset(&format, 0, sizeof format);
  format.dwSize = sizeof format;
  format.dwFlags = DDPF_RGB;
  format.dwRGBBitCount = kBitsPerPixel;
  format.dwRBitMask = kRedMask;
  format.dwGBitMask = kGreenMask;
  format.dwBBitMask = kBlueMask;
}

// A surface of the chain as Lock and GetSurfaceDesc describe it.
inline void DescribeSurface(DDSURFACEDESC2& description, int width, int height, int pitch,
                            DWORD caps) {
  std::memset(&description, 0, sizeof description);
  description.dwSize = sizeof description;
  description.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
  description.dwWidth = static_cast<DWORD>(width);
  description.dwHeight = static_cast<DWORD>(height);
  description.lPitch = static_cast<LONG>(pitch);
  DescribePixels(description.ddpfPixelFormat);
  description.ddsCaps.dwCaps = caps;
}

}  // namespace plat::emulated
