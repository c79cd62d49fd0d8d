// The screen saver's settings dialog as other programs find it: its title and the numbers of
// its controls (the Wine checks drive it by them).
#pragma once

namespace plat::win32 {

constexpr char kSettingsTitle[] = "ffxdemo screen saver";
constexpr int kSettingsInteger = 101;  // radio buttons of the scaling
constexpr int kSettingsAspect = 102;
constexpr int kSettingsStretch = 103;
constexpr int kSettingsSmooth = 104;  // check box of the sampling
// OK and Cancel are the system's IDOK and IDCANCEL.

}  // namespace plat::win32
