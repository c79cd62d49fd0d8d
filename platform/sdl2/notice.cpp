/*
 * Keeps one timed text over the output and caches its picture as a texture. Show only records the
 * text and its end; the texture is made by the next Draw, which also ends the notice, so expiry
 * takes effect at a redraw.
 */
#include "platform/sdl2/notice.h"

#include <algorithm>
#include <vector>

namespace plat {

void SdlNotice::Show(const std::string& text, std::uint64_t nowMs) {
  text_ = text;
  untilMs_ = nowMs + kNoticeShowMs;
  stale_ = true;
}

void SdlNotice::Release() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  owner_ = nullptr;
  stale_ = true;
}

void SdlNotice::Draw(SDL_Renderer* renderer, int width, int height, const Rect& picture,
                     std::uint64_t nowMs) {
  if (text_.empty()) return;
  if (nowMs >= untilMs_) {
    text_.clear();
    Release();
    return;
  }
  const int place[6] = {width, height, picture.x, picture.y, picture.width, picture.height};
  // After a Release owner_ is null, so a live renderer counts as changed here and the layout is
  // redone.
  if (renderer != owner_ || !std::equal(place, place + 6, laidOutFor_)) {
    Release();
    std::copy(place, place + 6, laidOutFor_);
  }
  if (stale_) {
    Release();
    layout_ = LayOutNotice(text_, width, height, picture);
    const std::vector<std::uint32_t> pixels = DrawNotice(layout_);
    // stale_ is still true on this return and the next, so the following Draw tries again.
    if (pixels.empty()) return;
    texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC,
                                 layout_.box.width, layout_.box.height);
    if (texture_ == nullptr) return;
    owner_ = renderer;
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    SDL_UpdateTexture(texture_, nullptr, pixels.data(), layout_.box.width * 4);
    stale_ = false;
  }
  const SDL_Rect target{layout_.box.x, layout_.box.y, layout_.box.width, layout_.box.height};
  SDL_RenderCopy(renderer, texture_, nullptr, &target);
}

}  // namespace plat
