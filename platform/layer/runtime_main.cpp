// The runtime start-up of a Windows program, for platforms without Windows: reads the
// platform's own options (how the frames are shown), then calls WinMain with the module
// handle, no previous instance, an empty command line and SW_SHOWDEFAULT, and ends the
// process with its result. The arguments were all the platform's: the program reads none.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ffx_version.h"
#include "platform/backend.h"
#include "platform/kit/options.h"
#include "platform/kit/saver.h"
#include "platform/platform.h"

namespace {

// Help, the version, or a line that cannot be used end the start here, before any window.
// The screen-saver framework's arguments are claimed first; `rest` gets the others.
// Returns the exit code, or -1 to go on.
int ReadOptions(int argc, char** argv, std::vector<std::string>& rest) {
  const plat::SaverArguments saver =
      plat::ClaimXSaverArguments(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc),
                                 std::getenv("XSCREENSAVER_WINDOW"));
  if (!saver.error.empty()) {
    std::fprintf(stderr, "%s\n", saver.error.c_str());
    return plat::kOptionsExitCode;
  }
  rest = saver.rest;
  const plat::OptionsResult result = plat::ParseOptions(rest, plat::UsagePlatform::kLinux);
  if (result.action != plat::OptionsAction::kRun) {
    return plat::EndStart(result, plat::UsagePlatform::kLinux, FFX_VERSION);
  }
  plat::TheBackend().Configure(result.options);
  if (saver.target.kind != plat::SaverKind::kNone) {
    const std::string why = plat::TheBackend().StartSaver(saver.target);
    if (!why.empty()) {
      std::fprintf(stderr, "%s\n", why.c_str());
      return plat::kOptionsExitCode;
    }
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> unused;
  if (const int ended = ReadOptions(argc, argv, unused); ended >= 0) return ended;
  char noCommandLine[] = "";
  return WinMain(GetModuleHandleA(nullptr), nullptr, noCommandLine, SW_SHOWDEFAULT);
}
