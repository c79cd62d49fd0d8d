// Our flip chain: a primary surface and one back buffer of the emulated mode's size, each
// buffer a GDI DIB section, so that a lock gives its pixels at their pitch and GetDC a real
// device context drawing into them. A flip exchanges the two buffers and shows the new
// front one on the real display. Every method checks by the rules both layers share.
#include <cstring>
#include <utility>

#include "platform/win32/internal.h"

namespace plat::win32 {
namespace {

// One buffer of the chain; the surfaces exchange them on each flip.
struct Buffer {
  HBITMAP bitmap;        // the DIB section holding the pixels
  std::uint8_t* pixels;  // its top row
  HDC dc;                // a memory device context with the bitmap selected
};

// The desktop's scaling at which the system's font has the size the readout is drawn at.
constexpr int kUnscaledDpi = 96;

struct ChainState {
  bool exists;  // CreateSurface made the chain
  bool lost;    // lost until restored: a mode change, or the real chain was lost
  int width;    // both buffers, in pixels
  int height;
  int pitch;          // bytes from row to row
  Buffer buffers[2];  // held as long as the process lives
  HFONT font;         // what each device context draws text with; null: the system's own
};

ChainState chain;

// Lost when marked so, or when the real chain under ours is.
bool Lost() {
  if (!chain.exists) return false;
  if (!chain.lost && ScreenLost()) chain.lost = true;
  return chain.lost;
}

class Surface final : public IDirectDrawSurface7 {
 public:
  explicit Surface(bool primary) : primary_(primary) {}

  void Attach(Buffer* buffer, Surface* other) {
    buffer_ = buffer;
    other_ = other;
    references_ = 1;
  }
  bool Busy() const { return locked_ || dcOut_; }

  // IUnknown
  STDMETHOD(QueryInterface)(REFIID iid, void** object) override {
    return QueryOne<IDirectDrawSurface7>(this, IID_IDirectDrawSurface7, iid, object);
  }
  STDMETHOD_(ULONG, AddRef)() override { return ++references_; }
  // The surfaces live as long as the process; a release only counts.
  STDMETHOD_(ULONG, Release)() override {
    if (references_ > 0) --references_;
    return references_;
  }

  // What the program uses.
  STDMETHOD(Flip)(LPDIRECTDRAWSURFACE7 target, DWORD /*flags*/) override {
    const HRESULT refused =
        emulated::CheckFlip(primary_, target == nullptr || target == other_, Lost(),
                            Busy() || other_->Busy(), emulated::NoFault);
    // Paced all the same, so that a program retrying a lost chain does not spin.
    if (refused == DDERR_SURFACELOST) ScreenPace();
    if (refused != DD_OK) return refused;
    std::swap(buffer_, other_->buffer_);
    // The real flip under ours (ScreenPresent in present.cpp) passes DDFLIP_WAIT, so that it
    // waits where flags 0 would answer that the display is still busy: ours never does.
    const HRESULT shown = ScreenPresent(buffer_->pixels, chain.width, chain.height, chain.pitch);
    ScreenPace();
    if (shown == DDERR_SURFACELOST) chain.lost = true;
    return shown;
  }
  STDMETHOD(GetAttachedSurface)(LPDDSCAPS2 caps, LPDIRECTDRAWSURFACE7* surface) override {
    if (const HRESULT refused =
            emulated::CheckAttachedSurface(caps, surface, primary_, emulated::NoFault)) {
      return refused;
    }
    other_->AddRef();
    *surface = other_;
    return DD_OK;
  }
  STDMETHOD(GetDC)(HDC* dc) override {
    if (const HRESULT refused =
            emulated::CheckGetDC(dc, Lost(), dcOut_, locked_, emulated::NoFault)) {
      return refused;
    }
    // Each device context handed out starts from the defaults (font, colours, modes);
    // ReleaseDC puts back what its user changed.
    savedDc_ = SaveDC(buffer_->dc);
    if (savedDc_ == 0) return DDERR_CANTCREATEDC;
    if (chain.font != nullptr) SelectObject(buffer_->dc, chain.font);
    dcOut_ = true;
    *dc = buffer_->dc;
    return DD_OK;
  }
  STDMETHOD(ReleaseDC)(HDC dc) override {
    if (!dcOut_) return DDERR_NODC;
    if (dc != buffer_->dc) return DDERR_INVALIDPARAMS;
    // GDI may hold drawing calls back; the pixels must hold the text before a lock.
    GdiFlush();
    RestoreDC(dc, savedDc_);
    dcOut_ = false;
    return DD_OK;
  }
  STDMETHOD(Lock)
  (LPRECT rect, LPDDSURFACEDESC2 description, DWORD /*flags*/, HANDLE /*event*/) override {
    if (const HRESULT refused = emulated::CheckLock(rect, description, chain.width, chain.height,
                                                    Lost(), Busy(), emulated::NoFault)) {
      return refused;
    }
    Describe(*description);
    description->dwFlags |= DDSD_LPSURFACE;
    description->lpSurface = emulated::LockStart(buffer_->pixels, rect, chain.pitch);
    locked_ = true;
    return DD_OK;
  }
  STDMETHOD(Unlock)(LPRECT /*rect*/) override {
    if (!locked_) return DDERR_NOTLOCKED;
    locked_ = false;
    return DD_OK;
  }
  STDMETHOD(IsLost)() override { return Lost() ? DDERR_SURFACELOST : DD_OK; }
  STDMETHOD(Restore)() override { return RestoreChain(); }

  // What a program may ask about a surface.
  STDMETHOD(GetSurfaceDesc)(LPDDSURFACEDESC2 description) override {
    if (description == nullptr || description->dwSize != sizeof(DDSURFACEDESC2)) {
      return DDERR_INVALIDPARAMS;
    }
    Describe(*description);
    return DD_OK;
  }
  STDMETHOD(GetPixelFormat)(LPDDPIXELFORMAT format) override {
    if (format == nullptr || format->dwSize != sizeof(DDPIXELFORMAT)) return DDERR_INVALIDPARAMS;
    DescribePixels(*format);
    return DD_OK;
  }
  STDMETHOD(GetCaps)(LPDDSCAPS2 caps) override {
    if (caps == nullptr) return DDERR_INVALIDPARAMS;
    std::memset(caps, 0, sizeof *caps);
    caps->dwCaps = Caps();
    return DD_OK;
  }
  // A flip is done when Flip returns.
  STDMETHOD(GetFlipStatus)(DWORD /*flags*/) override {
    return other_ != nullptr ? DD_OK : DDERR_NOTFLIPPABLE;
  }

  // The rest of the interface: nothing the emulated mode offers.
  STDMETHOD(AddAttachedSurface)(LPDIRECTDRAWSURFACE7) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(AddOverlayDirtyRect)(LPRECT) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(Blt)(LPRECT, LPDIRECTDRAWSURFACE7, LPRECT, DWORD, LPDDBLTFX) override {
    return DDERR_UNSUPPORTED;
  }
  STDMETHOD(BltBatch)(LPDDBLTBATCH, DWORD, DWORD) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(BltFast)(DWORD, DWORD, LPDIRECTDRAWSURFACE7, LPRECT, DWORD) override {
    return DDERR_UNSUPPORTED;
  }
  STDMETHOD(DeleteAttachedSurface)(DWORD, LPDIRECTDRAWSURFACE7) override {
    return DDERR_UNSUPPORTED;
  }
  STDMETHOD(EnumAttachedSurfaces)(LPVOID, LPDDENUMSURFACESCALLBACK7) override {
    return DDERR_UNSUPPORTED;
  }
  STDMETHOD(EnumOverlayZOrders)(DWORD, LPVOID, LPDDENUMSURFACESCALLBACK7) override {
    return DDERR_UNSUPPORTED;
  }
  STDMETHOD(GetBltStatus)(DWORD) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(GetClipper)(LPDIRECTDRAWCLIPPER*) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(GetColorKey)(DWORD, LPDDCOLORKEY) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(GetOverlayPosition)(LPLONG, LPLONG) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(GetPalette)(LPDIRECTDRAWPALETTE*) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(Initialize)(LPDIRECTDRAW, LPDDSURFACEDESC2) override {
    return DDERR_ALREADYINITIALIZED;
  }
  STDMETHOD(SetClipper)(LPDIRECTDRAWCLIPPER) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(SetColorKey)(DWORD, LPDDCOLORKEY) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(SetOverlayPosition)(LONG, LONG) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(SetPalette)(LPDIRECTDRAWPALETTE) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(UpdateOverlay)(LPRECT, LPDIRECTDRAWSURFACE7, LPRECT, DWORD, LPDDOVERLAYFX) override {
    return DDERR_UNSUPPORTED;
  }
  STDMETHOD(UpdateOverlayDisplay)(DWORD) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(UpdateOverlayZOrder)(DWORD, LPDIRECTDRAWSURFACE7) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(GetDDInterface)(LPVOID*) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(PageLock)(DWORD) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(PageUnlock)(DWORD) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(SetSurfaceDesc)(LPDDSURFACEDESC2, DWORD) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(SetPrivateData)(REFGUID, LPVOID, DWORD, DWORD) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(GetPrivateData)(REFGUID, LPVOID, LPDWORD) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(FreePrivateData)(REFGUID) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(GetUniquenessValue)(LPDWORD) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(ChangeUniquenessValue)() override { return DDERR_UNSUPPORTED; }
  STDMETHOD(SetPriority)(DWORD) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(GetPriority)(LPDWORD) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(SetLOD)(DWORD) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(GetLOD)(LPDWORD) override { return DDERR_UNSUPPORTED; }

 private:
  DWORD Caps() const {
    return (primary_ ? DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER | DDSCAPS_VISIBLE
                     : DDSCAPS_BACKBUFFER) |
           DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_SYSTEMMEMORY;
  }
  void Describe(DDSURFACEDESC2& description) const {
    emulated::DescribeSurface(description, chain.width, chain.height, chain.pitch, Caps());
  }

  const bool primary_;        // the visible surface of the chain
  Buffer* buffer_ = nullptr;  // the buffer it holds now
  Surface* other_ = nullptr;  // the other surface of the chain
  bool locked_ = false;       // between a granted Lock and its Unlock
  bool dcOut_ = false;        // between a granted GetDC and its ReleaseDC
  int savedDc_ = 0;           // the device context's state saved by GetDC
  ULONG references_ = 0;      // AddRef minus Release
};

Surface primarySurface(true);
Surface backSurface(false);

bool MakeBuffer(Buffer& buffer, int width, int height) {
  BITMAPINFO info;
  std::memset(&info, 0, sizeof info);
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first, as a lock gives it
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = static_cast<WORD>(kBitsPerPixel);
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  buffer.bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  buffer.dc = CreateCompatibleDC(nullptr);
  if (buffer.bitmap == nullptr || buffer.dc == nullptr ||
      SelectObject(buffer.dc, buffer.bitmap) == nullptr) {
    if (buffer.dc != nullptr) DeleteDC(buffer.dc);
    if (buffer.bitmap != nullptr) DeleteObject(buffer.bitmap);
    buffer = Buffer{};
    return false;
  }
  buffer.pixels = static_cast<std::uint8_t*>(bits);
  std::memset(buffer.pixels, 0,
              static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * kBytesPerPixel);
  return true;
}

// The system's font at the height it has on a desktop of 96 dots an inch, so that text
// drawn on the mode's surfaces is as many pixels high at every scaling of the desktop; null
// at 96, where the system's own is that font. Its width the system does not scale.
HFONT UnscaledFont() {
  const HDC screenDc = GetDC(nullptr);
  const int dpi = screenDc != nullptr ? GetDeviceCaps(screenDc, LOGPIXELSY) : 0;
  if (screenDc != nullptr) ReleaseDC(nullptr, screenDc);
  if (dpi <= 0 || dpi == kUnscaledDpi) return nullptr;
  LOGFONTA font;
  if (GetObjectA(GetStockObject(SYSTEM_FONT), sizeof font, &font) != sizeof font) return nullptr;
  font.lfHeight = MulDiv(font.lfHeight, kUnscaledDpi, dpi);
  return CreateFontIndirectA(&font);
}

}  // namespace

HRESULT CreateChain(int width, int height, LPDIRECTDRAWSURFACE7* primary) {
  if (!MakeBuffer(chain.buffers[0], width, height)) return DDERR_OUTOFMEMORY;
  if (!MakeBuffer(chain.buffers[1], width, height)) {
    DeleteDC(chain.buffers[0].dc);
    DeleteObject(chain.buffers[0].bitmap);
    chain.buffers[0] = Buffer{};
    return DDERR_OUTOFMEMORY;
  }
  chain.exists = true;
  chain.lost = false;
  chain.width = width;
  chain.height = height;
  chain.pitch = width * kBytesPerPixel;  // a DIB section's 32-bit rows have no gap
  if (chain.font == nullptr) chain.font = UnscaledFont();
  primarySurface.Attach(&chain.buffers[0], &backSurface);
  backSurface.Attach(&chain.buffers[1], &primarySurface);
  *primary = &primarySurface;
  return DD_OK;
}

bool ChainExists() { return chain.exists; }

bool ChainSizeIs(int width, int height) { return chain.width == width && chain.height == height; }

void LoseChain() {
  if (chain.exists) chain.lost = true;
}

HRESULT RestoreChain() {
  if (!Lost()) return DD_OK;
  if (ScreenLost()) {
    const HRESULT result = ScreenRestore();
    if (result != DD_OK) return result;
  }
  chain.lost = false;
  return DD_OK;
}

}  // namespace plat::win32
