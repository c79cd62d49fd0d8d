// The Windows executable's start: what the runtime's own start-up code does before WinMain,
// and the layer's part of it. The platform's options are read first (how the frames are
// shown; help and the version), before any window opens. The pictures are opened by their
// bare names in the working folder, so a start in a folder without them (a shortcut's other
// "Start in") moves to the executable's own folder, as the Linux launcher moves to the
// installed pictures. Then WinMain gets what the system's start-up gives it: the module, no
// previous instance, the command line after the program's name, and the show command the
// process was started with.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/kit/options.h"
#include "platform/win32/internal.h"

namespace {

// The picture whose presence marks a folder of the demo's pictures.
const wchar_t* const kMarkerPicture = L"fondo.pcx";

bool Exists(const wchar_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

using plat::win32::Utf8;

std::wstring WorkingFolder() {
  const DWORD length = GetCurrentDirectoryW(0, nullptr);
  if (length == 0) return std::wstring();
  std::wstring folder(length, L'\0');
  const DWORD written = GetCurrentDirectoryW(length, &folder[0]);
  folder.resize(written < length ? written : 0);
  return folder;
}

// The folder the executable lies in, without a separator at its end; empty if unknown.
std::wstring ExecutableFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (length == 0) return std::wstring();
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

// Without the pictures in the working folder, the executable's folder becomes the working
// one, and one line on standard error names both, so that a failure to read them later
// says where they were looked for.
void FindPictures() {
  if (Exists(kMarkerPicture)) return;
  const std::wstring started = WorkingFolder();
  const std::wstring beside = ExecutableFolder();
  if (beside.empty() || beside == started || !SetCurrentDirectoryW(beside.c_str())) return;
  std::fprintf(stderr,
               "no fondo.pcx in %s, the folder the demo was started in: the pictures are "
               "read from %s, the folder of ffxdemo.exe\n",
               Utf8(started).c_str(), Utf8(beside).c_str());
  std::fflush(stderr);
}

int ShowCommand() {
  STARTUPINFOA startup;
  startup.cb = sizeof startup;
  GetStartupInfoA(&startup);
  return (startup.dwFlags & STARTF_USESHOWWINDOW) != 0 ? startup.wShowWindow : SW_SHOWDEFAULT;
}

// A program without a console of its own writes to the console it was typed in, where its
// standard output or error lead nowhere else.
void ReachConsole() {
  const auto nowhere = [](DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle == nullptr || handle == INVALID_HANDLE_VALUE;
  };
  const bool out = nowhere(STD_OUTPUT_HANDLE);
  const bool err = nowhere(STD_ERROR_HANDLE);
  if ((!out && !err) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (out) std::freopen("CONOUT$", "w", stdout);
  if (err) std::freopen("CONOUT$", "w", stderr);
}

// The arguments after the program's name in UTF-8, as every line of ours is written; the
// runtime's own argv has them in the system's code page, which loses what it cannot hold.
std::vector<std::string> Arguments() {
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(Utf8(words[i]));
  LocalFree(words);
  return arguments;
}

// Started by the system as a screen saver: the program's file is named *.scr.
bool StartedAsSaver() {
  std::wstring path(MAX_PATH, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
  if (length < 4 || length >= path.size()) return false;
  return lstrcmpiW(path.c_str() + length - 4, L".scr") == 0;
}

// Help, the version, or a line that cannot be used end the start here, before any window,
// and so do the screen saver's settings. Its arguments are claimed first.
// Returns the exit code, or -1 to go on.
int ReadOptions(int& showCommand) {
  const plat::SaverArguments saver = plat::ClaimWindowsSaverArguments(
      Arguments(), StartedAsSaver());
  if (!saver.error.empty()) {
    ReachConsole();
    std::fprintf(stderr, "%s\n", saver.error.c_str());
    return plat::kOptionsExitCode;
  }
  plat::OptionsResult result = plat::ParseOptions(saver.rest, plat::UsagePlatform::kWindows);
  if (result.action == plat::OptionsAction::kRun) {
    if (saver.target.kind != plat::SaverKind::kNone) {
      std::string error;
      const int ended = plat::win32::SaverStart(saver.target, result.options, showCommand, error);
      if (!error.empty()) {
        ReachConsole();
        std::fprintf(stderr, "%s\n", error.c_str());
      }
      if (ended >= 0) return ended;
    }
    plat::win32::ScreenConfigure(result.options);
    return -1;
  }
  ReachConsole();
  return plat::EndStart(result, plat::UsagePlatform::kWindows, plat::win32::Version());
}

}  // namespace

int main() {
  int showCommand = ShowCommand();
  if (const int ended = ReadOptions(showCommand); ended >= 0) return ended;
  FindPictures();
  // The arguments were all the layer's options: the program is handed no command line.
  char noCommandLine[] = "";
  return WinMain(GetModuleHandleA(nullptr), nullptr, noCommandLine, showCommand);
}
