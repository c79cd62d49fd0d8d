// The answers both of our DirectDraw layers give where the object is made, the cooperative
// level taken and the mode set: one table of cases, run on the rules themselves and on the
// Linux layer's object (tests/platform), and on the Windows layer's object under Wine
// (tests/windows/win32/layercheck). Each case says what is wrong with the call, if anything;
// where two things are, the answer shows which the checks meet first.
#pragma once

#include <cstdint>

#include "platform/chain_rules.h"
#include "platform/platform.h"

namespace ddcases {

// The driver identifier handed to DirectDrawCreateEx.
enum class Driver { Default, HardwareOnly, EmulationOnly, Foreign };
// The interface asked of DirectDrawCreateEx.
enum class Asked { DirectDraw7, Surface7, Unknown };

struct CreateCase {
  const char* what;
  Driver driver;
  bool place;  // a place for the object is given
  Asked iid;
  bool outer;  // inside an outer object
  HRESULT expected;
};

inline const CreateCase kCreateCases[] = {
    {"no place for the object", Driver::Default, false, Asked::DirectDraw7, false,
     DDERR_INVALIDPARAMS},
    {"a surface's interface", Driver::Default, true, Asked::Surface7, false, DDERR_INVALIDPARAMS},
    {"IUnknown", Driver::Default, true, Asked::Unknown, false, DDERR_INVALIDPARAMS},
    {"inside an outer object", Driver::Default, true, Asked::DirectDraw7, true,
     CLASS_E_NOAGGREGATION},
    {"a driver that is not the default display's", Driver::Foreign, true, Asked::DirectDraw7, false,
     DDERR_INVALIDDIRECTDRAWGUID},
    {"a foreign driver and a surface's interface", Driver::Foreign, true, Asked::Surface7, false,
     DDERR_INVALIDPARAMS},
    {"a foreign driver inside an outer object", Driver::Foreign, true, Asked::DirectDraw7, true,
     CLASS_E_NOAGGREGATION},
    {"the default display", Driver::Default, true, Asked::DirectDraw7, false, DD_OK},
    {"the default display, hardware only", Driver::HardwareOnly, true, Asked::DirectDraw7, false,
     DD_OK},
    {"the default display, emulation only", Driver::EmulationOnly, true, Asked::DirectDraw7, false,
     DD_OK},
};

// The window handed to SetCooperativeLevel.
enum class Window { Program, None, NotAWindow };

struct LevelCase {
  const char* what;
  Window window;
  DWORD flags;
  HRESULT expected;
};

inline constexpr DWORD kExclusive = DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE;

inline const LevelCase kLevelCases[] = {
    {"full-screen without exclusive", Window::Program, DDSCL_FULLSCREEN, DDERR_INVALIDPARAMS},
    {"exclusive without full-screen", Window::Program, DDSCL_EXCLUSIVE, DDERR_INVALIDPARAMS},
    {"no level at all", Window::Program, 0, DDERR_INVALIDPARAMS},
    {"mode X alone", Window::Program, DDSCL_ALLOWMODEX, DDERR_INVALIDPARAMS},
    {"normal and exclusive", Window::Program, DDSCL_NORMAL | kExclusive, DDERR_INVALIDPARAMS},
    {"normal with mode X", Window::Program, DDSCL_NORMAL | DDSCL_ALLOWMODEX, DDERR_INVALIDPARAMS},
    {"exclusive without a window", Window::None, kExclusive, DDERR_INVALIDPARAMS},
    {"exclusive for what is not a window", Window::NotAWindow, kExclusive, DDERR_INVALIDPARAMS},
    {"normal for what is not a window", Window::NotAWindow, DDSCL_NORMAL, DDERR_INVALIDPARAMS},
    {"normal without a window", Window::None, DDSCL_NORMAL, DD_OK},
    {"normal for the program's window", Window::Program, DDSCL_NORMAL, DD_OK},
    {"exclusive full-screen", Window::Program, kExclusive, DD_OK},
    {"exclusive full-screen with mode X", Window::Program, kExclusive | DDSCL_ALLOWMODEX, DD_OK},
};

struct ModeCase {
  const char* what;
  bool exclusive;  // the level taken before the call: exclusive full-screen, else normal
  DWORD width;
  DWORD height;
  DWORD bits;
  DWORD refresh;
  DWORD flags;
  HRESULT expected;
};

inline const ModeCase kModeCases[] = {
    {"at the normal level", false, 320, 240, 32, 0, 0, DDERR_NOEXCLUSIVEMODE},
    {"of no width at the normal level", false, 0, 240, 32, 0, 0, DDERR_NOEXCLUSIVEMODE},
    {"of no width", true, 0, 240, 32, 0, 0, DDERR_INVALIDPARAMS},
    {"of no height", true, 320, 0, 32, 0, 0, DDERR_INVALIDPARAMS},
    {"wider than any mode", true, 0x8000, 240, 32, 0, 0, DDERR_INVALIDPARAMS},
    {"of no width at 16 bits", true, 0, 240, 16, 0, 0, DDERR_INVALIDPARAMS},
    {"with a flag that does not exist", true, 320, 240, 32, 0, 2, DDERR_INVALIDPARAMS},
    {"standard VGA for another mode", true, 320, 240, 32, 0, DDSDM_STANDARDVGAMODE,
     DDERR_INVALIDPARAMS},
    {"standard VGA 320 x 200 x 8", true, 320, 200, 8, 0, DDSDM_STANDARDVGAMODE, DDERR_INVALIDMODE},
    {"at 8 bits", true, 320, 240, 8, 0, 0, DDERR_INVALIDMODE},
    {"at 16 bits", true, 320, 240, 16, 0, 0, DDERR_INVALIDMODE},
    {"at 24 bits", true, 320, 240, 24, 0, 0, DDERR_INVALIDMODE},
    {"at 75 Hz", true, 320, 240, 32, 75, 0, DDERR_INVALIDMODE},
    {"at 60 Hz, the mode's own rate", true, 320, 240, 32, 60, 0, DD_OK},
    {"320 x 240 x 32 at the default rate", true, 320, 240, 32, 0, 0, DD_OK},
};

inline const GUID* DriverOf(Driver driver) {
  static const GUID foreign = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
  switch (driver) {
    case Driver::HardwareOnly:
      return reinterpret_cast<const GUID*>(DDCREATE_HARDWAREONLY);
    case Driver::EmulationOnly:
      return reinterpret_cast<const GUID*>(DDCREATE_EMULATIONONLY);
    case Driver::Foreign:
      return &foreign;
    default:
      return nullptr;
  }
}

inline const IID& IidOf(Asked asked) {
  switch (asked) {
    case Asked::Surface7:
      return IID_IDirectDrawSurface7;
    case Asked::Unknown:
      return plat::emulated::kUnknownIid;
    default:
      return IID_IDirectDraw7;
  }
}

// A handle that names no window: the address of something else.
inline HWND NotAWindow() {
  static int something;
  return reinterpret_cast<HWND>(&something);
}

inline HWND WindowOf(Window window, HWND program) {
  switch (window) {
    case Window::Program:
      return program;
    case Window::NotAWindow:
      return NotAWindow();
    default:
      return nullptr;
  }
}

// Stands for an outer object; only its address is ever looked at.
inline IUnknown* Outer(bool outer) {
  static int object;
  return outer ? reinterpret_cast<IUnknown*>(&object) : nullptr;
}

// What the object's place holds before the call: anything but null, so that a refusal is
// seen to clear it.
inline void* Unset() { return reinterpret_cast<void*>(&Unset); }

// The answers of the rules alone.
inline HRESULT RuleAnswer(const CreateCase& c) {
  void* object = Unset();
  return plat::emulated::CheckCreateDirectDraw(DriverOf(c.driver), c.place ? &object : nullptr,
                                               IidOf(c.iid), Outer(c.outer), IID_IDirectDraw7);
}

inline HRESULT RuleAnswer(const LevelCase& c) {
  return plat::emulated::CheckCooperativeLevel(c.flags, c.window != Window::None,
                                               c.window == Window::Program);
}

inline HRESULT RuleAnswer(const ModeCase& c) {
  return plat::emulated::CheckDisplayMode(c.exclusive, c.width, c.height, c.bits, c.refresh,
                                          c.flags);
}

// The answers of a layer's object. A creation refused must leave the place null; one that
// succeeds, an object there.
inline HRESULT ObjectAnswer(const CreateCase& c, bool& placeRight) {
  void* object = Unset();
  const HRESULT result =
      DirectDrawCreateEx(const_cast<GUID*>(DriverOf(c.driver)), c.place ? &object : nullptr,
                         IidOf(c.iid), Outer(c.outer));
  placeRight =
      !c.place || (result == DD_OK ? object != nullptr && object != Unset() : object == nullptr);
  return result;
}

inline HRESULT ObjectAnswer(IDirectDraw7* directDraw, HWND program, const LevelCase& c) {
  return directDraw->SetCooperativeLevel(WindowOf(c.window, program), c.flags);
}

// The level of the case is taken first; E_FAIL when that is refused.
inline HRESULT ObjectAnswer(IDirectDraw7* directDraw, HWND program, const ModeCase& c) {
  if (directDraw->SetCooperativeLevel(program, c.exclusive ? kExclusive : DDSCL_NORMAL) != DD_OK) {
    return E_FAIL;
  }
  return directDraw->SetDisplayMode(c.width, c.height, c.bits, c.refresh, c.flags);
}

}  // namespace ddcases
