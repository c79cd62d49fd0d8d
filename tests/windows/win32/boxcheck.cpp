// boxcheck: waits for a message box of another process and tells what it shows.
//
//   boxcheck CAPTION TEXT TIMEOUT_MS
//
// Looks, every few milliseconds until TIMEOUT_MS has passed, for a visible top-level
// dialog window whose caption is CAPTION, then prints one line: its text, its owner
// window (or "none"), whether it carries an icon, and its rectangle on the screen.
// Exit code 0 when such a box shows TEXT, 1 when none appeared in time, 2 when the box
// shows another text. It never touches the box: dismissing it is left to the caller.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Class name of the system's dialog windows, message boxes among them.
constexpr char kDialogClass[] = "#32770";
// Pause between two looks for the box.
constexpr DWORD kPollMs = 50;
// Bytes of a window text or class name read back.
constexpr int kTextBytes = 512;

struct BoxSearch {
  const char* caption;  // caption wanted
  HWND found;           // the first matching box
};

struct BoxContents {
  char text[kTextBytes];  // text of the static control that is not an icon
  bool hasIcon;           // a static control showing an icon is present
};

BOOL CALLBACK FindBox(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<BoxSearch*>(param);
  char name[kTextBytes];
  if (!IsWindowVisible(window)) return TRUE;
  if (GetClassNameA(window, name, kTextBytes) == 0 || std::strcmp(name, kDialogClass) != 0) {
    return TRUE;
  }
  GetWindowTextA(window, name, kTextBytes);
  if (std::strcmp(name, search->caption) != 0) return TRUE;
  search->found = window;
  return FALSE;
}

BOOL CALLBACK ReadChild(HWND child, LPARAM param) {
  auto* contents = reinterpret_cast<BoxContents*>(param);
  char name[kTextBytes];
  if (GetClassNameA(child, name, kTextBytes) == 0 || lstrcmpiA(name, "Static") != 0) return TRUE;
  const LONG_PTR style = GetWindowLongPtrA(child, GWL_STYLE);
  if ((style & SS_TYPEMASK) == SS_ICON) {
    // The box keeps a hidden icon control when its style asks for no icon.
    if (IsWindowVisible(child)) contents->hasIcon = true;
  } else if (contents->text[0] == '\0') {
    GetWindowTextA(child, contents->text, kTextBytes);
  }
  return TRUE;
}

// Writes `text` with control characters shown as escapes, so a trailing newline is seen.
void PrintEscaped(const char* text) {
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '\n') {
      std::fputs("\\n", stdout);
    } else if (*p == '\r') {
      std::fputs("\\r", stdout);
    } else {
      std::fputc(*p, stdout);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: boxcheck CAPTION TEXT TIMEOUT_MS\n");
    return 1;
  }
  BoxSearch search = {argv[1], nullptr};
  const char* wanted = argv[2];
  const DWORD timeout = static_cast<DWORD>(std::strtoul(argv[3], nullptr, 10));

  const DWORD start = GetTickCount();
  for (;;) {
    EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr || GetTickCount() - start >= timeout) break;
    Sleep(kPollMs);
  }
  if (search.found == nullptr) {
    std::printf("boxcheck: no box with caption \"%s\" within %lu ms\n", search.caption,
                static_cast<unsigned long>(timeout));
    return 1;
  }

  BoxContents contents = {};
  EnumChildWindows(search.found, ReadChild, reinterpret_cast<LPARAM>(&contents));
  HWND owner = GetWindow(search.found, GW_OWNER);
  char ownerText[kTextBytes] = "";
  if (owner != nullptr) GetWindowTextA(owner, ownerText, kTextBytes);
  RECT rect = {};
  GetWindowRect(search.found, &rect);

  std::printf("boxcheck: caption \"%s\" text \"", search.caption);
  PrintEscaped(contents.text);
  std::printf("\" owner %s%s%s icon %s rect %ld,%ld-%ld,%ld\n", owner != nullptr ? "\"" : "none",
              ownerText, owner != nullptr ? "\"" : "", contents.hasIcon ? "yes" : "no",
              static_cast<long>(rect.left), static_cast<long>(rect.top),
              static_cast<long>(rect.right), static_cast<long>(rect.bottom));
  std::fflush(stdout);
  return std::strcmp(contents.text, wanted) == 0 ? 0 : 2;
}
