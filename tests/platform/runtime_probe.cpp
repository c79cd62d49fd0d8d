// A program of the runtime start-up's test: its WinMain prints what it was handed and
// returns the number in FFX_PROBE_RESULT.
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
  std::printf("instance=%s previous=%s show=%d line=[%s]\n",
              instance == GetModuleHandleA(nullptr) && instance != nullptr ? "module" : "other",
              previous == nullptr ? "null" : "set", showCommand, commandLine);
  const char* result = std::getenv("FFX_PROBE_RESULT");
  return result != nullptr ? std::atoi(result) : 0;
}
