// A program of the runtime start-up's test: its WinMain prints what it was handed and
// returns the number given as its last argument.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
  std::printf("instance=%s previous=%s show=%d line=[%s]\n",
              instance == GetModuleHandleA(nullptr) && instance != nullptr ? "module" : "other",
              previous == nullptr ? "null" : "set", showCommand, commandLine);
  const char* last = std::strrchr(commandLine, ' ');
  return std::atoi(last != nullptr ? last + 1 : commandLine);
}
