// The kit's notice (platform/kit/notice.h) on an SDL renderer: drawn over the output after
// the picture at each redraw for kNoticeShowMs, in a texture of its own made again only when
// its text or its place changes.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "platform/kit/notice.h"

namespace plat {

class SdlNotice {
 public:
  SdlNotice() = default;
  SdlNotice(const SdlNotice&) = delete;
  SdlNotice& operator=(const SdlNotice&) = delete;

  // Shows `text` from `nowMs` on, in place of any notice standing.
  void Show(const std::string& text, std::uint64_t nowMs);
  // Draws the notice, while it stands, over an output of width x height whose frame is
  // shown in `picture`.
  void Draw(SDL_Renderer* renderer, int width, int height, const Rect& picture,
            std::uint64_t nowMs);
  // Lets the texture go; the renderer's own end takes it otherwise.
  void Release();

 private:
  std::string text_;                // shown until untilMs_; empty for none
  std::uint64_t untilMs_ = 0;       // when it stops standing
  NoticeLayout layout_;             // where it stands on the output it was laid out for
  int laidOutFor_[6] = {};          // that output's size and the picture's place on it
  bool stale_ = true;               // texture_ does not hold text_ at layout_ yet
  SDL_Texture* texture_ = nullptr;  // the notice's pixels, layout_.box's size
  SDL_Renderer* owner_ = nullptr;   // the renderer texture_ was made by
};

}  // namespace plat
