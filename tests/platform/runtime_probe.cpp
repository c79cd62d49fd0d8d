// A program of the runtime start-up's test: its WinMain prints what it was handed and
// returns the number of words in its command line.
#include <cstdio>

#include "platform/platform.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
  std::printf("instance=%s previous=%s show=%d line=[%s]\n",
              instance == GetModuleHandleA(nullptr) && instance != nullptr ? "module" : "other",
              previous == nullptr ? "null" : "set", showCommand, commandLine);
  int words = 0;
  for (const char* at = commandLine; *at != '\0'; ++at) {
    if (*at != ' ' && (at == commandLine || at[-1] == ' ')) ++words;
  }
  return words;
}
