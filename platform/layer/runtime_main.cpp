// The runtime start-up of a Windows program, for platforms without Windows: calls
// WinMain with the module handle, no previous instance, the command line after the
// program's name and SW_SHOWDEFAULT, and ends the process with its result.
#include <string>

#include "platform/platform.h"

int main(int argc, char** argv) {
  // Windows hands the program one string; rebuild it from the arguments, quoting those
  // that hold a space so that the words stay apart as they were given.
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (!commandLine.empty()) commandLine += ' ';
    if (argument.find_first_of(" \t") != std::string::npos || argument.empty()) {
      commandLine += '"' + argument + '"';
    } else {
      commandLine += argument;
    }
  }
  return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine.data(), SW_SHOWDEFAULT);
}
