// The runtime start-up of a Windows program, for platforms without Windows: reads the
// platform's own options (how the frames are shown), then calls WinMain with the module
// handle, no previous instance, an empty command line and SW_SHOWDEFAULT, and ends the
// process with its result. The arguments were all the platform's: the program reads none.
#include <string>
#include <vector>

#include "ffx_version.h"
#include "platform/backend.h"
#include "platform/kit/options.h"
#include "platform/platform.h"

namespace {

// Help, the version, or a line that cannot be used end the start here, before any window.
// Returns the exit code, or -1 to go on.
int ReadOptions(int argc, char** argv) {
  const plat::OptionsResult result =
      plat::ParseOptions(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  if (result.action != plat::OptionsAction::kRun) {
    return plat::EndStart(result, plat::UsagePlatform::kLinux, FFX_VERSION);
  }
  plat::TheBackend().Configure(result.options);
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (const int ended = ReadOptions(argc, argv); ended >= 0) return ended;
  char noCommandLine[] = "";
  return WinMain(GetModuleHandleA(nullptr), nullptr, noCommandLine, SW_SHOWDEFAULT);
}
