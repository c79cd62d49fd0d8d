// The DirectDraw 7 objects and calls the program uses, with their documented names,
// structure fields and values, for platforms without Windows. The objects are abstract
// interfaces; the layer gives one DirectDraw object and the surfaces of one flip chain.
#pragma once

#include "platform/layer/win32_api.h"

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
typedef GUID IID;
typedef GUID* LPGUID;
// The macro passes identifiers by reference, and the operators below compare contents, so a
// caller's own copy of an identifier matches as well as the original.
#define REFIID const IID&

inline bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i) {
    if (a.Data4[i] != b.Data4[i]) return false;
  }
  return true;
}
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }

// A namespace-scope const has internal linkage in C++ unless an extern declaration comes first, so
// ddraw.cpp must see these lines before its definitions.
extern const IID IID_IDirectDraw7;
extern const IID IID_IDirectDrawSurface7;

// Results. Failures of DirectDraw's own facility are 0x8876xxxx.
#define DD_OK ((HRESULT)0)
// A success code, yet not zero: the layer's checks treat any non-zero result as a refusal, so a
// check must not return it to mean "go on".
#define DD_FALSE ((HRESULT)1)
#define E_NOTIMPL ((HRESULT)0x80004001u)
#define E_NOINTERFACE ((HRESULT)0x80004002u)
#define E_FAIL ((HRESULT)0x80004005u)
#define E_OUTOFMEMORY ((HRESULT)0x8007000Eu)
#define E_INVALIDARG ((HRESULT)0x80070057u)
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110u)
#define DDERR_GENERIC E_FAIL
#define DDERR_UNSUPPORTED E_NOTIMPL
#define DDERR_OUTOFMEMORY E_OUTOFMEMORY
#define DDERR_INVALIDPARAMS E_INVALIDARG
// The top bit marks failure and the low 16 bits hold the code: 0x0064 is 100 here, and 0x01C2 in
// DDERR_SURFACELOST is 450.
#define DDERR_INVALIDCAPS ((HRESULT)0x88760064u)
#define DDERR_INVALIDOBJECT ((HRESULT)0x88760082u)
#define DDERR_INVALIDMODE ((HRESULT)0x88760096u)
#define DDERR_NOCOOPERATIVELEVELSET ((HRESULT)0x887600D4u)
#define DDERR_NOEXCLUSIVEMODE ((HRESULT)0x887600E1u)
#define DDERR_NOTFOUND ((HRESULT)0x887600FFu)
#define DDERR_SURFACEBUSY ((HRESULT)0x887601AEu)
#define DDERR_SURFACELOST ((HRESULT)0x887601C2u)
#define DDERR_WASSTILLDRAWING ((HRESULT)0x8876021Cu)
#define DDERR_NOTFLIPPABLE ((HRESULT)0x88760246u)
#define DDERR_NOTLOCKED ((HRESULT)0x88760248u)
#define DDERR_NODC ((HRESULT)0x8876024Au)
#define DDERR_DCALREADYCREATED ((HRESULT)0x8876026Cu)
#define DDERR_INVALIDDIRECTDRAWGUID ((HRESULT)0x88760231u)

// Driver identifiers of the default display, given in place of a GUID's address.
#define DDCREATE_HARDWAREONLY 1L
#define DDCREATE_EMULATIONONLY 2L

// Cooperative levels.
#define DDSCL_FULLSCREEN 0x00000001u
#define DDSCL_ALLOWREBOOT 0x00000002u
#define DDSCL_NOWINDOWCHANGES 0x00000004u
#define DDSCL_NORMAL 0x00000008u
#define DDSCL_EXCLUSIVE 0x00000010u
#define DDSCL_ALLOWMODEX 0x00000040u

// Display mode flags.
#define DDSDM_STANDARDVGAMODE 0x00000001u

// Which fields of a surface description are valid.
#define DDSD_CAPS 0x00000001u
#define DDSD_HEIGHT 0x00000002u
#define DDSD_WIDTH 0x00000004u
#define DDSD_PITCH 0x00000008u
#define DDSD_BACKBUFFERCOUNT 0x00000020u
#define DDSD_LPSURFACE 0x00000800u
#define DDSD_PIXELFORMAT 0x00001000u

// Surface capabilities.
#define DDSCAPS_BACKBUFFER 0x00000004u
#define DDSCAPS_COMPLEX 0x00000008u
// The layer describes its primary surface as 0x200 | 0x20 | 0x10 | 0x08 = 0x238 and its back
// buffer as 0x04 | 0x10 | 0x08 = 0x1C.
#define DDSCAPS_FLIP 0x00000010u
#define DDSCAPS_FRONTBUFFER 0x00000020u
#define DDSCAPS_OFFSCREENPLAIN 0x00000040u
#define DDSCAPS_PRIMARYSURFACE 0x00000200u
#define DDSCAPS_SYSTEMMEMORY 0x00000800u
#define DDSCAPS_VIDEOMEMORY 0x00004000u

// Pixel format flags.
#define DDPF_RGB 0x00000040u

// Lock and Flip flags.
#define DDLOCK_SURFACEMEMORYPTR 0x00000000u
// The layer's Lock and Flip ignore their flags, so asking to wait does not make them wait for a
// busy surface.
#define DDLOCK_WAIT 0x00000001u
#define DDLOCK_READONLY 0x00000010u
#define DDLOCK_WRITEONLY 0x00000020u
#define DDFLIP_WAIT 0x00000001u

struct DDCOLORKEY {
  DWORD dwColorSpaceLowValue;
  DWORD dwColorSpaceHighValue;
};

// Eight 4-byte slots make the 32 bytes that ddraw.cpp asserts; an alternative name belongs inside
// a union, since a separate field would shift the rest.
struct DDPIXELFORMAT {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwFourCC;
  union {
    DWORD dwRGBBitCount;
    DWORD dwYUVBitCount;
    DWORD dwAlphaBitDepth;
  };
  union {
    DWORD dwRBitMask;
    DWORD dwYBitMask;
  };
  union {
    DWORD dwGBitMask;
    DWORD dwUBitMask;
  };
  union {
    DWORD dwBBitMask;
    DWORD dwVBitMask;
  };
  union {
    DWORD dwRGBAlphaBitMask;
    DWORD dwYUVAlphaBitMask;
  };
};

struct DDSCAPS2 {
  DWORD dwCaps;
  DWORD dwCaps2;
  DWORD dwCaps3;
  union {
    DWORD dwCaps4;
    DWORD dwVolumeDepth;
  };
};
typedef DDSCAPS2* LPDDSCAPS2;

// The layer refuses any dwSize other than sizeof(DDSURFACEDESC2).
struct DDSURFACEDESC2 {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwHeight;
  DWORD dwWidth;
  union {
    LONG lPitch;
    DWORD dwLinearSize;
  };
  union {
    DWORD dwBackBufferCount;
    DWORD dwDepth;
  };
  union {
    DWORD dwMipMapCount;
    DWORD dwRefreshRate;
    DWORD dwSrcVBHandle;
  };
  DWORD dwAlphaBitDepth;
  DWORD dwReserved;
  // Nine 4-byte slots (36 bytes) come before this pointer and 84 bytes follow. With 32-bit
  // pointers that gives 36 + 4 + 84 = 124; with 64-bit ones the pointer aligns to offset 40, and
  // 40 + 8 + 84 = 132 is padded to 136.
  LPVOID lpSurface;
  union {
    DDCOLORKEY ddckCKDestOverlay;
    DWORD dwEmptyFaceColor;
  };
  DDCOLORKEY ddckCKDestBlt;
  DDCOLORKEY ddckCKSrcOverlay;
  DDCOLORKEY ddckCKSrcBlt;
  union {
    DDPIXELFORMAT ddpfPixelFormat;
    DWORD dwFVF;
  };
  DDSCAPS2 ddsCaps;
  DWORD dwTextureStage;
};
typedef DDSURFACEDESC2* LPDDSURFACEDESC2;

struct IUnknown {
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, LPVOID* object) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;

 protected:
  ~IUnknown() = default;  // objects go away through Release, never through delete
};
typedef IUnknown* LPUNKNOWN;

struct IDirectDrawSurface7;
typedef IDirectDrawSurface7* LPDIRECTDRAWSURFACE7;

struct IDirectDrawSurface7 : IUnknown {
  // The surfaces keep their identity and swap buffers, so an address obtained from an earlier Lock
  // belongs to the other surface after a successful flip.
  virtual HRESULT STDMETHODCALLTYPE Flip(LPDIRECTDRAWSURFACE7 target, DWORD flags) = 0;
  // The surface handed back carries an added reference, which the caller gives up with Release.
  virtual HRESULT STDMETHODCALLTYPE GetAttachedSurface(LPDDSCAPS2 caps,
                                                       LPDIRECTDRAWSURFACE7* surface) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDC(HDC* dc) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsLost() = 0;
  virtual HRESULT STDMETHODCALLTYPE Lock(LPRECT rect, LPDDSURFACEDESC2 description, DWORD flags,
                                         HANDLE event) = 0;
  // Only the handle that GetDC gave ends the loan; with another one the context stays out and the
  // surface stays busy, which blocks Flip on both surfaces.
  virtual HRESULT STDMETHODCALLTYPE ReleaseDC(HDC dc) = 0;
  virtual HRESULT STDMETHODCALLTYPE Restore() = 0;
  virtual HRESULT STDMETHODCALLTYPE Unlock(LPRECT rect) = 0;

 protected:
  // Declared again because the implicit destructor would be public and would let callers delete
  // through this interface.
  ~IDirectDrawSurface7() = default;
};

struct IDirectDraw7 : IUnknown {
  // Yields only the primary surface; the back buffer is reached through its GetAttachedSurface.
  virtual HRESULT STDMETHODCALLTYPE CreateSurface(LPDDSURFACEDESC2 description,
                                                  LPDIRECTDRAWSURFACE7* surface,
                                                  IUnknown* outer) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD flags) = 0;
  // A size different from the existing chain's marks both surfaces lost. Window procedures receive
  // WM_DISPLAYCHANGE before this returns, so they may run inside the call.
  virtual HRESULT STDMETHODCALLTYPE SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel,
                                                   DWORD refreshRate, DWORD flags) = 0;

 protected:
  ~IDirectDraw7() = default;
};
typedef IDirectDraw7* LPDIRECTDRAW7;

// Each success hands out the same static object with one more reference, so state such as the
// display mode is common to all holders.
HRESULT WINAPI DirectDrawCreateEx(GUID* driver, LPVOID* directDraw, REFIID iid, IUnknown* outer);
