// The DirectDraw object and the surfaces of one flip chain (a primary surface with one
// back buffer) in memory of our own; a flip exchanges the two buffers and hands the new
// front one to the back end.
#include <cstring>
#include <vector>

#include "platform/chain_rules.h"
#include "platform/layer/internal.h"

const IID IID_IDirectDraw7 = {
    0x15e65ec0, 0x3b9c, 0x11d2, {0xb9, 0x2f, 0x00, 0x60, 0x97, 0x97, 0xea, 0x5b}};
const IID IID_IDirectDrawSurface7 = {
    0x06675a80, 0x3b9b, 0x11d2, {0xb9, 0x2f, 0x00, 0x60, 0x97, 0x97, 0xea, 0x5b}};

// The structures keep the platform's layout: 124 bytes with 32-bit pointers, 136 with 64.
static_assert(sizeof(DDSURFACEDESC2) == (sizeof(void*) == 4 ? 124 : 136));
static_assert(sizeof(DDPIXELFORMAT) == 32 && sizeof(DDSCAPS2) == 16);

namespace {

using plat::FaultPoint;
using plat::detail::FaultAt;
using plat::detail::MutableCounts;

using plat::emulated::kBytesPerPixel;
using plat::emulated::QueryOne;

class Surface;

// The memory of the flip chain, shared by its two surfaces.
struct Chain {
  bool exists;  // CreateSurface made the chain
  int width;    // both surfaces, in pixels
  int height;
  int pitch;                            // bytes from row to row
  std::vector<std::uint8_t> memory[2];  // the two buffers, exchanged by the pointers below
  bool shown;                           // a flip has handed the primary's buffer to the back end
};

Chain chain;

class Surface final : public IDirectDrawSurface7 {
 public:
  explicit Surface(bool primary) : primary_(primary) {}

  void Attach(std::uint8_t* pixels, Surface* other) {
    pixels_ = pixels;
    other_ = other;
    locked_ = false;
    lost_ = false;
    dc_ = nullptr;
    references_ = 1;
  }
  void Lose() { lost_ = true; }
  bool Busy() const { return locked_ || dc_ != nullptr; }
  const std::uint8_t* Pixels() const { return pixels_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, LPVOID* object) override {
    return QueryOne<IDirectDrawSurface7>(this, IID_IDirectDrawSurface7, iid, object);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  // The surfaces live as long as the process; a release only counts.
  ULONG STDMETHODCALLTYPE Release() override {
    if (references_ > 0) --references_;
    return references_;
  }

  HRESULT STDMETHODCALLTYPE Flip(LPDIRECTDRAWSURFACE7 target, DWORD /*flags*/) override {
    ++MutableCounts().flips;
    if (const HRESULT refused = plat::emulated::CheckFlip(
            primary_, target == nullptr || target == other_, lost_ || other_->lost_,
            Busy() || other_->Busy(), [] { return FaultAt(FaultPoint::Flip); })) {
      return refused;
    }
    std::uint8_t* front = other_->pixels_;
    other_->pixels_ = pixels_;
    pixels_ = front;
    ++MutableCounts().presents;
    chain.shown = true;
    plat::TheBackend().Present(pixels_, chain.width, chain.height, chain.pitch);
    return DD_OK;
  }

  HRESULT STDMETHODCALLTYPE GetAttachedSurface(LPDDSCAPS2 caps,
                                               LPDIRECTDRAWSURFACE7* surface) override {
    if (const HRESULT refused = plat::emulated::CheckAttachedSurface(
            caps, surface, primary_, [] { return FaultAt(FaultPoint::GetAttachedSurface); })) {
      return refused;
    }
    other_->AddRef();
    *surface = other_;
    return DD_OK;
  }

  HRESULT STDMETHODCALLTYPE GetDC(HDC* dc) override {
    ++MutableCounts().getDCs;
    if (const HRESULT refused = plat::emulated::CheckGetDC(
            dc, lost_, dc_ != nullptr, locked_, [] { return FaultAt(FaultPoint::GetDC); })) {
      return refused;
    }
    dc_ = plat::detail::OpenDc(pixels_, chain.width, chain.height, chain.pitch);
    if (dc_ == nullptr) return DDERR_OUTOFMEMORY;
    *dc = dc_;
    ++MutableCounts().getDCsGranted;
    return DD_OK;
  }

  HRESULT STDMETHODCALLTYPE IsLost() override { return lost_ ? DDERR_SURFACELOST : DD_OK; }

  HRESULT STDMETHODCALLTYPE Lock(LPRECT rect, LPDDSURFACEDESC2 description, DWORD /*flags*/,
                                 HANDLE /*event*/) override {
    ++MutableCounts().locks;
    if (const HRESULT refused =
            plat::emulated::CheckLock(rect, description, chain.width, chain.height, lost_, Busy(),
                                      [] { return FaultAt(FaultPoint::Lock); })) {
      return refused;
    }

    Describe(*description);
    description->dwFlags |= DDSD_LPSURFACE;
    description->lpSurface = plat::emulated::LockStart(pixels_, rect, chain.pitch);
    locked_ = true;
    ++MutableCounts().locksGranted;
    return DD_OK;
  }

  HRESULT STDMETHODCALLTYPE ReleaseDC(HDC dc) override {
    ++MutableCounts().releaseDCs;
    if (dc_ == nullptr) return DDERR_NODC;
    if (dc != dc_) return DDERR_INVALIDPARAMS;
    plat::detail::CloseDc(dc_);
    dc_ = nullptr;
    return DD_OK;
  }

  // Restoring either surface restores the whole chain; the pixels are kept.
  HRESULT STDMETHODCALLTYPE Restore() override {
    lost_ = false;
    if (other_ != nullptr) other_->lost_ = false;
    return DD_OK;
  }

  HRESULT STDMETHODCALLTYPE Unlock(LPRECT /*rect*/) override {
    ++MutableCounts().unlocks;
    if (!locked_) return DDERR_NOTLOCKED;
    locked_ = false;
    return DD_OK;
  }

 private:
  void Describe(DDSURFACEDESC2& description) const {
    const DWORD caps =
        (primary_ ? DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER : DDSCAPS_BACKBUFFER) |
        DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    plat::emulated::DescribeSurface(description, chain.width, chain.height, chain.pitch, caps);
  }

  const bool primary_;              // the visible surface of the chain
  std::uint8_t* pixels_ = nullptr;  // the buffer it holds now
  Surface* other_ = nullptr;        // the other surface of the chain
  bool locked_ = false;             // between a granted Lock and its Unlock
  bool lost_ = false;               // lost until restored
  HDC dc_ = nullptr;                // its device context while one is out
  ULONG references_ = 0;            // AddRef minus Release
};

Surface primarySurface(true);
Surface backSurface(false);

plat::emulated::DisplayState display;

class DirectDraw final : public IDirectDraw7 {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, LPVOID* object) override {
    return QueryOne<IDirectDraw7>(this, IID_IDirectDraw7, iid, object);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++display.references; }
  ULONG STDMETHODCALLTYPE Release() override {
    if (display.references > 0) --display.references;
    return display.references;
  }

  HRESULT STDMETHODCALLTYPE CreateSurface(LPDDSURFACEDESC2 description,
                                          LPDIRECTDRAWSURFACE7* surface, IUnknown* outer) override {
    if (const HRESULT refused =
            plat::emulated::CheckCreateSurface(description, surface, outer, display, chain.exists,
                                               [] { return FaultAt(FaultPoint::CreateSurface); })) {
      return refused;
    }

    // Without a mode the surfaces take the desktop's size, and there is none to take where
    // the back end has no display.
    int width = display.modeWidth;
    int height = display.modeHeight;
    if (width == 0 || height == 0) plat::TheBackend().DesktopSize(width, height);
    if (width <= 0 || height <= 0) return DDERR_INVALIDMODE;
    const int pitch = plat::detail::SurfacePitch(width, kBytesPerPixel);

    const std::size_t bytes = static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height);
    chain.exists = true;
    chain.width = width;
    chain.height = height;
    chain.pitch = pitch;
    chain.memory[0].assign(bytes, 0);
    chain.memory[1].assign(bytes, 0);
    primarySurface.Attach(chain.memory[0].data(), &backSurface);
    backSurface.Attach(chain.memory[1].data(), &primarySurface);
    *surface = &primarySurface;
    return DD_OK;
  }

  HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD flags) override {
    if (const HRESULT refused = plat::emulated::CheckCooperativeLevel(flags, window != nullptr,
                                                                      IsWindow(window) != FALSE)) {
      return refused;
    }
    const bool fullscreen = (flags & DDSCL_FULLSCREEN) != 0;
    if (const HRESULT fault = FaultAt(FaultPoint::SetCooperativeLevel)) return fault;
    display.levelSet = true;
    const bool changed = display.exclusive != fullscreen;
    display.exclusive = fullscreen;
    if (changed) {
      plat::TheBackend().SetFullscreen(fullscreen);
      // What the change made the window go through reaches its procedure now.
      plat::detail::PumpInput();
    }
    return DD_OK;
  }

  HRESULT STDMETHODCALLTYPE SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel,
                                           DWORD refreshRate, DWORD flags) override {
    if (const HRESULT refused = plat::emulated::CheckDisplayMode(
            display.exclusive, width, height, bitsPerPixel, refreshRate, flags)) {
      return refused;
    }
    if (const HRESULT fault = FaultAt(FaultPoint::SetDisplayMode)) return fault;
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    if (!plat::TheBackend().SetMode(w, h)) return DDERR_INVALIDMODE;
    // Surfaces made for another size do not survive a mode change.
    if (chain.exists && (chain.width != w || chain.height != h)) plat::LoseSurfaces();
    display.modeWidth = w;
    display.modeHeight = h;
    // Every window hears of the new mode before the call returns.
    plat::detail::SendToAll(WM_DISPLAYCHANGE, bitsPerPixel, MAKELPARAM(w, h));
    plat::detail::PumpInput();
    return DD_OK;
  }
};

DirectDraw directDraw;

}  // namespace

HRESULT WINAPI DirectDrawCreateEx(GUID* driver, LPVOID* object, REFIID iid, IUnknown* outer) {
  if (const HRESULT refused =
          plat::emulated::CheckCreateDirectDraw(driver, object, iid, outer, IID_IDirectDraw7)) {
    return refused;
  }
  if (const HRESULT fault = FaultAt(FaultPoint::DirectDrawCreate)) return fault;
  ++display.references;
  *object = static_cast<IDirectDraw7*>(&directDraw);
  return DD_OK;
}

namespace plat {

bool ShownFrame(const std::uint8_t*& pixels, int& width, int& height, int& pitch) {
  if (!chain.exists || !chain.shown) return false;
  pixels = primarySurface.Pixels();
  width = chain.width;
  height = chain.height;
  pitch = chain.pitch;
  return true;
}

void LoseSurfaces() {
  if (!chain.exists) return;
  primarySurface.Lose();
  backSurface.Lose();
}

namespace detail {

bool DisplayMode(int& width, int& height) {
  width = display.modeWidth;
  height = display.modeHeight;
  return width > 0 && height > 0;
}

void ResetDirectDraw() {
  display = plat::emulated::DisplayState{};
  chain.exists = false;
  chain.width = chain.height = chain.pitch = 0;
  chain.memory[0].clear();
  chain.memory[1].clear();
  chain.shown = false;
  primarySurface.Attach(nullptr, nullptr);
  backSurface.Attach(nullptr, nullptr);
}

}  // namespace detail
}  // namespace plat
