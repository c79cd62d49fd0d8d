// The answers both of our DirectDraw layers give where the object is made, the cooperative
// level taken, the mode set, the flip chain made, its back buffer found, a surface locked and
// the chain flipped: one table of cases a call, run on the rules themselves and on the Linux
// layer's object (tests/platform), and on the Windows layer's object under Wine
// (tests/windows/win32/layercheck). Each case says what is wrong with the call, if anything;
// where two things are, the answer shows which the checks meet first.
#pragma once

#include <cstdint>
#include <cstring>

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

// The level taken before CreateSurface: none yet, normal, or exclusive full-screen with the
// program's mode set.
enum class Level { None, Normal, Exclusive };
// What is changed in the program's request for the flip chain.
enum class Spoil {
  Nothing,
  NoDescription,
  OlderSize,    // the size of the description before this interface's
  OneByteMore,  // dwSize one larger
  NoCapsFlag,
  NoCountFlag,
  NoBackBuffers,
  TwoBackBuffers,
  NotComplex,
  NotPrimary,    // an off-screen surface
  PrimaryAlone,  // the primary surface without a back buffer
  WithSize,      // a width and height of its own
};

struct SurfaceCase {
  const char* what;
  Level level;
  Spoil spoil;
  bool place;      // a place for the surface is given
  bool outer;      // inside an outer object
  bool chainMade;  // the flip chain was made before
  HRESULT expected;
};

// The cases at Level::None come first: a layer's object cannot go back to no level. The one
// that succeeds comes before those that find the chain made.
inline const SurfaceCase kSurfaceCases[] = {
    {"before any cooperative level", Level::None, Spoil::Nothing, true, false, false,
     DDERR_NOCOOPERATIVELEVELSET},
    {"of no description before any level", Level::None, Spoil::NoDescription, true, false, false,
     DDERR_INVALIDPARAMS},
    {"inside an outer object before any level", Level::None, Spoil::Nothing, true, true, false,
     CLASS_E_NOAGGREGATION},
    {"of no description", Level::Exclusive, Spoil::NoDescription, true, false, false,
     DDERR_INVALIDPARAMS},
    {"with no place for it", Level::Exclusive, Spoil::Nothing, false, false, false,
     DDERR_INVALIDPARAMS},
    {"with an older description's size", Level::Exclusive, Spoil::OlderSize, true, false, false,
     DDERR_INVALIDPARAMS},
    {"with a description one byte too large", Level::Exclusive, Spoil::OneByteMore, true, false,
     false, DDERR_INVALIDPARAMS},
    {"of a wrong size inside an outer object", Level::Exclusive, Spoil::OlderSize, true, true,
     false, DDERR_INVALIDPARAMS},
    {"inside an outer object", Level::Exclusive, Spoil::Nothing, true, true, false,
     CLASS_E_NOAGGREGATION},
    {"without DDSD_CAPS", Level::Exclusive, Spoil::NoCapsFlag, true, false, false,
     DDERR_INVALIDPARAMS},
    {"of an off-screen surface", Level::Exclusive, Spoil::NotPrimary, true, false, false,
     DDERR_INVALIDCAPS},
    {"of a size of its own", Level::Exclusive, Spoil::WithSize, true, false, false,
     DDERR_INVALIDPARAMS},
    {"of the primary surface alone", Level::Exclusive, Spoil::PrimaryAlone, true, false, false,
     DDERR_UNSUPPORTED},
    {"of a flip chain that is not complex", Level::Exclusive, Spoil::NotComplex, true, false, false,
     DDERR_INVALIDCAPS},
    {"without DDSD_BACKBUFFERCOUNT", Level::Exclusive, Spoil::NoCountFlag, true, false, false,
     DDERR_INVALIDPARAMS},
    {"with no back buffer", Level::Exclusive, Spoil::NoBackBuffers, true, false, false,
     DDERR_INVALIDPARAMS},
    {"with two back buffers", Level::Exclusive, Spoil::TwoBackBuffers, true, false, false,
     DDERR_UNSUPPORTED},
    {"at the normal level", Level::Normal, Spoil::Nothing, true, false, false,
     DDERR_NOEXCLUSIVEMODE},
    {"of the primary surface alone at the normal level", Level::Normal, Spoil::PrimaryAlone, true,
     false, false, DDERR_UNSUPPORTED},
    {"of the program's flip chain", Level::Exclusive, Spoil::Nothing, true, false, false, DD_OK},
    {"of a second flip chain", Level::Exclusive, Spoil::Nothing, true, false, true,
     DDERR_UNSUPPORTED},
    {"of a second chain at the normal level", Level::Normal, Spoil::Nothing, true, false, true,
     DDERR_NOEXCLUSIVEMODE},
};

// The surface of the chain a call is made on.
enum class On { Primary, Back };

struct AttachedCase {
  const char* what;
  On on;
  bool capsGiven;
  DWORD caps;
  bool place;  // a place for the surface is given
  HRESULT expected;
};

inline const AttachedCase kAttachedCases[] = {
    {"without capabilities", On::Primary, false, 0, true, DDERR_INVALIDPARAMS},
    {"with no place for it", On::Primary, true, DDSCAPS_BACKBUFFER, false, DDERR_INVALIDPARAMS},
    {"of the primary's front buffer", On::Primary, true, DDSCAPS_FRONTBUFFER, true, DDERR_NOTFOUND},
    {"of an off-screen surface", On::Primary, true, DDSCAPS_OFFSCREENPLAIN, true, DDERR_NOTFOUND},
    {"of a back buffer that is also off-screen", On::Primary, true,
     DDSCAPS_BACKBUFFER | DDSCAPS_OFFSCREENPLAIN, true, DDERR_NOTFOUND},
    {"of the back buffer by its chain's capabilities", On::Primary, true,
     DDSCAPS_BACKBUFFER | DDSCAPS_FLIP | DDSCAPS_COMPLEX, true, DD_OK},
    {"of the back buffer", On::Primary, true, DDSCAPS_BACKBUFFER, true, DD_OK},
    {"of the back buffer's back buffer", On::Back, true, DDSCAPS_BACKBUFFER, true, DDERR_NOTFOUND},
    {"of the back buffer's front buffer", On::Back, true, DDSCAPS_FRONTBUFFER, true, DD_OK},
    {"of the back buffer's primary surface", On::Back, true, DDSCAPS_PRIMARYSURFACE, true, DD_OK},
};

// What the chain is doing when the call comes.
enum class Held { Nothing, BackLocked, BackDc, PrimaryLocked, Lost };
// The part of the surface a lock asks for.
enum class Area { Whole, Inside, PastTheRight, PastTheBottom, Empty, LeftOfIt };
// The description handed to Lock.
enum class Described { Right, None, OlderSize };

struct LockCase {
  const char* what;
  On on;
  Held held;
  Area area;
  Described described;
  HRESULT expected;
};

inline const LockCase kLockCases[] = {
    {"with no description", On::Back, Held::Nothing, Area::Whole, Described::None,
     DDERR_INVALIDPARAMS},
    {"with an older description's size", On::Back, Held::Nothing, Area::Whole, Described::OlderSize,
     DDERR_INVALIDPARAMS},
    {"of a rectangle past the right edge", On::Back, Held::Nothing, Area::PastTheRight,
     Described::Right, DDERR_INVALIDPARAMS},
    {"of a rectangle past the bottom", On::Back, Held::Nothing, Area::PastTheBottom,
     Described::Right, DDERR_INVALIDPARAMS},
    {"of an empty rectangle", On::Back, Held::Nothing, Area::Empty, Described::Right,
     DDERR_INVALIDPARAMS},
    {"of a rectangle left of the surface", On::Back, Held::Nothing, Area::LeftOfIt,
     Described::Right, DDERR_INVALIDPARAMS},
    {"of a lost chain with a wrong description", On::Back, Held::Lost, Area::Whole,
     Described::OlderSize, DDERR_INVALIDPARAMS},
    {"of a lost chain, past the right edge", On::Back, Held::Lost, Area::PastTheRight,
     Described::Right, DDERR_INVALIDPARAMS},
    {"of a lost chain", On::Back, Held::Lost, Area::Whole, Described::Right, DDERR_SURFACELOST},
    {"of the primary of a lost chain", On::Primary, Held::Lost, Area::Whole, Described::Right,
     DDERR_SURFACELOST},
    {"while locked", On::Back, Held::BackLocked, Area::Whole, Described::Right, DDERR_SURFACEBUSY},
    {"while its device context is out", On::Back, Held::BackDc, Area::Whole, Described::Right,
     DDERR_SURFACEBUSY},
    {"while locked, with a wrong description", On::Back, Held::BackLocked, Area::Whole,
     Described::OlderSize, DDERR_INVALIDPARAMS},
    {"of the primary while the back buffer is locked", On::Primary, Held::BackLocked, Area::Whole,
     Described::Right, DD_OK},
    {"of the back buffer while the primary is locked", On::Back, Held::PrimaryLocked, Area::Whole,
     Described::Right, DD_OK},
    {"of a rectangle inside", On::Back, Held::Nothing, Area::Inside, Described::Right, DD_OK},
    {"of the whole back buffer", On::Back, Held::Nothing, Area::Whole, Described::Right, DD_OK},
};

// The surface Flip is asked to flip to.
enum class Target { None, Other, Self };

struct FlipCase {
  const char* what;
  On on;
  Target target;
  Held held;
  HRESULT expected;
};

inline const FlipCase kFlipCases[] = {
    {"of the back buffer", On::Back, Target::None, Held::Nothing, DDERR_NOTFLIPPABLE},
    {"of the back buffer of a lost chain", On::Back, Target::None, Held::Lost, DDERR_NOTFLIPPABLE},
    {"of the back buffer onto the primary", On::Back, Target::Other, Held::Nothing,
     DDERR_NOTFLIPPABLE},
    {"onto itself", On::Primary, Target::Self, Held::Nothing, DDERR_INVALIDPARAMS},
    {"onto itself, of a lost chain", On::Primary, Target::Self, Held::Lost, DDERR_INVALIDPARAMS},
    {"onto itself while the back buffer is locked", On::Primary, Target::Self, Held::BackLocked,
     DDERR_INVALIDPARAMS},
    {"of a lost chain", On::Primary, Target::None, Held::Lost, DDERR_SURFACELOST},
    {"naming the back buffer, of a lost chain", On::Primary, Target::Other, Held::Lost,
     DDERR_SURFACELOST},
    {"while the back buffer is locked", On::Primary, Target::None, Held::BackLocked,
     DDERR_SURFACEBUSY},
    {"while the back buffer's device context is out", On::Primary, Target::None, Held::BackDc,
     DDERR_SURFACEBUSY},
    {"while the primary is locked", On::Primary, Target::None, Held::PrimaryLocked,
     DDERR_SURFACEBUSY},
    {"of the chain", On::Primary, Target::None, Held::Nothing, DD_OK},
    {"naming the back buffer", On::Primary, Target::Other, Held::Nothing, DD_OK},
};

// The size of the program's mode, at which the chain is made, and another the chain is lost to.
inline constexpr DWORD kModeWidth = 320;
inline constexpr DWORD kModeHeight = 240;
inline constexpr DWORD kModeBits = 32;
inline constexpr DWORD kOtherWidth = 640;
inline constexpr DWORD kOtherHeight = 480;
// The size of the surface description before this interface's.
inline constexpr DWORD kOlderDescriptionSize = 108;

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

inline DDSURFACEDESC2 RequestOf(Spoil spoil) {
  DDSURFACEDESC2 d = plat::emulated::FlipChainRequest();
  switch (spoil) {
    case Spoil::OlderSize:
      d.dwSize = kOlderDescriptionSize;
      break;
    case Spoil::OneByteMore:
      d.dwSize += 1;
      break;
    case Spoil::NoCapsFlag:
      d.dwFlags = DDSD_BACKBUFFERCOUNT;
      break;
    case Spoil::NoCountFlag:
      d.dwFlags = DDSD_CAPS;
      break;
    case Spoil::NoBackBuffers:
      d.dwBackBufferCount = 0;
      break;
    case Spoil::TwoBackBuffers:
      d.dwBackBufferCount = 2;
      break;
    case Spoil::NotComplex:
      d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP;
      break;
    case Spoil::NotPrimary:
      d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
      break;
    case Spoil::PrimaryAlone:
      d.dwFlags = DDSD_CAPS;
      d.dwBackBufferCount = 0;
      d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
      break;
    case Spoil::WithSize:
      d.dwFlags |= DDSD_WIDTH | DDSD_HEIGHT;
      d.dwWidth = kModeWidth;
      d.dwHeight = kModeHeight;
      break;
    default:
      break;
  }
  return d;
}

inline RECT AreaOf(Area area) {
  const LONG w = static_cast<LONG>(kModeWidth);
  const LONG h = static_cast<LONG>(kModeHeight);
  switch (area) {
    case Area::Inside:
      return RECT{10, 5, 20, 15};
    case Area::PastTheRight:
      return RECT{w - 20, 0, w + 1, 10};
    case Area::PastTheBottom:
      return RECT{0, h - 10, 10, h + 1};
    case Area::Empty:
      return RECT{10, 10, 10, 20};
    case Area::LeftOfIt:
      return RECT{-1, 0, 10, 10};
    default:
      return RECT{0, 0, w, h};
  }
}

inline DDSURFACEDESC2 DescriptionOf(Described described) {
  DDSURFACEDESC2 d;
  std::memset(&d, 0, sizeof d);
  d.dwSize = described == Described::OlderSize ? kOlderDescriptionSize : sizeof d;
  return d;
}

// Whether the surface called is busy, and whether either is, while the chain holds `held`.
inline bool Busy(On on, Held held) {
  return on == On::Back ? held == Held::BackLocked || held == Held::BackDc
                        : held == Held::PrimaryLocked;
}
inline bool EitherBusy(Held held) {
  return held == Held::BackLocked || held == Held::BackDc || held == Held::PrimaryLocked;
}

inline HRESULT RuleAnswer(const SurfaceCase& c) {
  plat::emulated::DisplayState display{};
  display.levelSet = c.level != Level::None;
  display.exclusive = c.level == Level::Exclusive;
  DDSURFACEDESC2 d = RequestOf(c.spoil);
  LPDIRECTDRAWSURFACE7 surface = nullptr;
  return plat::emulated::CheckCreateSurface(c.spoil == Spoil::NoDescription ? nullptr : &d,
                                            c.place ? &surface : nullptr, Outer(c.outer), display,
                                            c.chainMade, plat::emulated::NoFault);
}

inline HRESULT RuleAnswer(const AttachedCase& c) {
  DDSCAPS2 caps = {c.caps, 0, 0, {0}};
  LPDIRECTDRAWSURFACE7 surface = nullptr;
  return plat::emulated::CheckAttachedSurface(c.capsGiven ? &caps : nullptr,
                                              c.place ? &surface : nullptr, c.on == On::Primary,
                                              plat::emulated::NoFault);
}

inline HRESULT RuleAnswer(const LockCase& c) {
  const RECT rect = AreaOf(c.area);
  const DDSURFACEDESC2 d = DescriptionOf(c.described);
  return plat::emulated::CheckLock(
      c.area == Area::Whole ? nullptr : &rect, c.described == Described::None ? nullptr : &d,
      kModeWidth, kModeHeight, c.held == Held::Lost, Busy(c.on, c.held), plat::emulated::NoFault);
}

inline HRESULT RuleAnswer(const FlipCase& c) {
  return plat::emulated::CheckFlip(c.on == On::Primary, c.target != Target::Self,
                                   c.held == Held::Lost, EitherBusy(c.held),
                                   plat::emulated::NoFault);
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

// Takes the level a surface case needs; false when the object refuses it.
inline bool TakeLevel(IDirectDraw7* directDraw, HWND program, Level level) {
  switch (level) {
    case Level::Normal:
      return directDraw->SetCooperativeLevel(program, DDSCL_NORMAL) == DD_OK;
    case Level::Exclusive:
      return directDraw->SetCooperativeLevel(program, kExclusive) == DD_OK &&
             directDraw->SetDisplayMode(kModeWidth, kModeHeight, kModeBits, 0, 0) == DD_OK;
    default:
      return true;
  }
}

// The case's level is taken first (E_FAIL when that is refused), then the call made. A refused
// creation must leave the place null; one that succeeds, the primary surface there, in *made.
inline HRESULT ObjectAnswer(IDirectDraw7* directDraw, HWND program, const SurfaceCase& c,
                            bool& placeRight, LPDIRECTDRAWSURFACE7* made) {
  if (!TakeLevel(directDraw, program, c.level)) return E_FAIL;
  DDSURFACEDESC2 d = RequestOf(c.spoil);
  LPDIRECTDRAWSURFACE7 surface = reinterpret_cast<LPDIRECTDRAWSURFACE7>(Unset());
  const HRESULT result = directDraw->CreateSurface(c.spoil == Spoil::NoDescription ? nullptr : &d,
                                                   c.place ? &surface : nullptr, Outer(c.outer));
  placeRight =
      !c.place || (result == DD_OK ? surface != nullptr && surface != Unset() : surface == nullptr);
  if (result == DD_OK && made != nullptr) *made = surface;
  return result;
}

// A flip chain made at the program's mode, as the cases of the calls on it need it.
struct ChainOf {
  IDirectDraw7* directDraw;
  LPDIRECTDRAWSURFACE7 primary;
  LPDIRECTDRAWSURFACE7 back;
};

inline LPDIRECTDRAWSURFACE7 SurfaceOf(const ChainOf& chain, On on) {
  return on == On::Primary ? chain.primary : chain.back;
}

// Puts the chain into the state a case holds, and takes it out again. Losing is done as a
// program meets it, by a mode of another size; the chain is restored at the program's.
inline bool Hold(const ChainOf& chain, Held held, HDC& dc) {
  DDSURFACEDESC2 d = DescriptionOf(Described::Right);
  switch (held) {
    case Held::BackLocked:
      return chain.back->Lock(nullptr, &d, 0, nullptr) == DD_OK;
    case Held::PrimaryLocked:
      return chain.primary->Lock(nullptr, &d, 0, nullptr) == DD_OK;
    case Held::BackDc:
      return chain.back->GetDC(&dc) == DD_OK;
    case Held::Lost:
      return chain.directDraw->SetDisplayMode(kOtherWidth, kOtherHeight, kModeBits, 0, 0) ==
                 DD_OK &&
             chain.back->IsLost() == DDERR_SURFACELOST;
    default:
      return true;
  }
}

inline bool LetGo(const ChainOf& chain, Held held, HDC dc) {
  switch (held) {
    case Held::BackLocked:
      return chain.back->Unlock(nullptr) == DD_OK;
    case Held::PrimaryLocked:
      return chain.primary->Unlock(nullptr) == DD_OK;
    case Held::BackDc:
      return chain.back->ReleaseDC(dc) == DD_OK;
    case Held::Lost:
      return chain.directDraw->SetDisplayMode(kModeWidth, kModeHeight, kModeBits, 0, 0) == DD_OK &&
             chain.primary->Restore() == DD_OK && chain.back->IsLost() == DD_OK;
    default:
      return true;
  }
}

// The call is made with the chain held as the case says; E_FAIL when the chain cannot be put
// into that state or out of it. placeRight: a refusal left the place null, a success put the
// chain's other surface there.
inline HRESULT ObjectAnswer(const ChainOf& chain, const AttachedCase& c, bool& placeRight) {
  DDSCAPS2 caps = {c.caps, 0, 0, {0}};
  LPDIRECTDRAWSURFACE7 surface = reinterpret_cast<LPDIRECTDRAWSURFACE7>(Unset());
  const HRESULT result =
      SurfaceOf(chain, c.on)
          ->GetAttachedSurface(c.capsGiven ? &caps : nullptr, c.place ? &surface : nullptr);
  const LPDIRECTDRAWSURFACE7 other = SurfaceOf(chain, c.on == On::Primary ? On::Back : On::Primary);
  placeRight = !c.place || (result == DD_OK ? surface == other : surface == nullptr);
  if (result == DD_OK) other->Release();
  return result;
}

inline HRESULT ObjectAnswer(const ChainOf& chain, const LockCase& c) {
  HDC dc = nullptr;
  if (!Hold(chain, c.held, dc)) return E_FAIL;
  RECT rect = AreaOf(c.area);
  DDSURFACEDESC2 d = DescriptionOf(c.described);
  LPDIRECTDRAWSURFACE7 surface = SurfaceOf(chain, c.on);
  const HRESULT result = surface->Lock(c.area == Area::Whole ? nullptr : &rect,
                                       c.described == Described::None ? nullptr : &d, 0, nullptr);
  if (result == DD_OK) surface->Unlock(nullptr);
  return LetGo(chain, c.held, dc) ? result : E_FAIL;
}

inline HRESULT ObjectAnswer(const ChainOf& chain, const FlipCase& c) {
  HDC dc = nullptr;
  if (!Hold(chain, c.held, dc)) return E_FAIL;
  LPDIRECTDRAWSURFACE7 surface = SurfaceOf(chain, c.on);
  const LPDIRECTDRAWSURFACE7 target =
      c.target == Target::None   ? nullptr
      : c.target == Target::Self ? surface
                                 : SurfaceOf(chain, c.on == On::Primary ? On::Back : On::Primary);
  const HRESULT result = surface->Flip(target, 0);
  return LetGo(chain, c.held, dc) ? result : E_FAIL;
}

}  // namespace ddcases
