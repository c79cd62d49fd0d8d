// The test seam's own state: the counters, and the hooks that decide faults and pitch.
#include "platform/layer/internal.h"

namespace plat {
namespace {

// No surface row is taken to be further apart than this, whatever a pitch rule asks.
constexpr int kMaxPitchBytes = 1 << 20;

struct SeamState {
  CallCounts counts;              // surface calls since the start or the last reset
  FaultHook faultHook = nullptr;  // asked at every fault point; null: no faults
  PitchRule pitchRule = nullptr;  // pitch of new surfaces; null: a row, no gap
};

SeamState seam;

}  // namespace

const CallCounts& Counts() { return seam.counts; }

void SetFaultHook(FaultHook hook) { seam.faultHook = hook; }

void SetPitchRule(PitchRule rule) { seam.pitchRule = rule; }

void ResetLayer() {
  detail::ResetWindows();
  detail::ResetActivation();
  detail::ResetQueue();
  detail::ResetDirectDraw();
  detail::ResetGdi();
  seam.counts = CallCounts{};
}

namespace detail {

CallCounts& MutableCounts() { return seam.counts; }

HRESULT FaultAt(FaultPoint point) { return seam.faultHook != nullptr ? seam.faultHook(point) : 0; }

int SurfacePitch(int width, int bytesPerPixel) {
  const int row = width * bytesPerPixel;
  const int asked = seam.pitchRule != nullptr ? seam.pitchRule(width, bytesPerPixel) : row;
  const int pitch = asked < row ? row : asked > kMaxPitchBytes ? kMaxPitchBytes : asked;
  return (pitch + bytesPerPixel - 1) / bytesPerPixel * bytesPerPixel;
}

}  // namespace detail
}  // namespace plat
