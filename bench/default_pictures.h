// Loading the default pictures for the benchmarks that compose frames.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

#include "effects/ffx.h"

// Loads the default pictures once: from the working directory if they are there, else from
// the project's assets folder. The working directory is given back afterwards, so files
// other benchmarks write never land among the pictures.
inline bool LoadDefaultPictures() {
  static int loaded = -1;
  if (loaded >= 0) return loaded == 1;
  loaded = FFX_Init();
  if (loaded != 1) {
    char here[4096];
    std::string assets = __FILE__;
    assets = assets.substr(0, assets.find_last_of('/')) + "/../assets";
    if (getcwd(here, sizeof here) != nullptr && chdir(assets.c_str()) == 0) {
      loaded = FFX_Init();
      if (chdir(here) != 0) loaded = 0;
    }
  }
  if (loaded != 1) std::fprintf(stderr, "ffxbench: cannot load the default pictures\n");
  return loaded == 1;
}
